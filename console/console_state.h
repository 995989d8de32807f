// The console's record: screen mode, colours, window and cursor.
#pragma once
#include <stdint.h>
#include "console/display_state.h"

struct ConsoleState {
    uint8_t mode_number;
    uint8_t screen_number;
    uint8_t attribute;
    uint8_t window_top;
    uint8_t window_left;
    uint8_t window_bottom;
    uint8_t window_right;
    uint8_t last_column;
    uint8_t continuation_column;
    uint8_t column_counter;
    uint8_t page;
    uint8_t cursor_start;
    uint8_t cursor_end;
    uint8_t cursor_shown;
    uint16_t screen_segment;
    uint8_t direct_output;
};

constexpr uint16_t console_state_offset = part_after<DisplayState, ConsoleState>(display_state_offset);
inline ConsoleState& console_state() { return data_area_part<ConsoleState>(console_state_offset); }
