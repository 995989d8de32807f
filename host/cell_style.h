// How a text cell of the virtual PC looks in a terminal: pure functions,
// shared by the live display and the page left behind at the end.
#pragma once
#include <cstdint>

#include "pc_text/cp437.h"
#include "pc_text/pc_colours.h"

namespace terminal_display {

struct CellStyle {
    int foreground = 7;  // terminal colour, 0-15
    int background = 0;  // terminal colour, 0-7
    bool blink = false;
    bool underline = false;
    bool hidden = false;  // shown as a blank
};

// The attribute byte in the colour text mode: 16 foregrounds, 8 backgrounds, bit 7 blink.
CellStyle colour_cell_style(uint8_t attribute);
// The attribute byte as a monochrome display shows it: normal, bright,
// reverse, underline, hidden, each optionally blinking.
CellStyle monochrome_cell_style(uint8_t attribute);
CellStyle cell_style(uint8_t video_mode, uint8_t attribute);

}  // namespace terminal_display
