// Scratch texts where the text operations build their results.
#pragma once
#include <stdint.h>
#include "console/text.h"

// Where the text operations build their results.
struct TextScratch {
    uint8_t binary[17];
    uint8_t part[text_capacity];  // right_part and left_part, which may work in place
    uint8_t key[3];
};
