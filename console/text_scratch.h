// Scratch texts where the text operations build their results.
#pragma once
#include <stdint.h>
#include "console/console_state.h"
#include "console/text.h"

// Where the text operations build their results.
struct TextScratch {
    uint8_t binary[17];
    uint8_t part[text_capacity];  // right_part and left_part, which may work in place
    uint8_t key[3];
};

constexpr uint16_t text_scratch_offset = part_after<ConsoleState, TextScratch>(console_state_offset);
inline TextScratch& text_scratch() { return data_area_part<TextScratch>(text_scratch_offset); }
