// How a text cell of the virtual PC looks in a terminal: pure functions,
// shared by the live display and the page left behind at the end.
#pragma once
#include <cstdint>

namespace terminal_display {

constexpr int pc_colours = 16;
constexpr int pc_background_colours = 8;

// The PC numbers its colours blue-first (1 blue, 4 red); ANSI red-first (1 red, 4 blue).
int terminal_colour_of_pc(int pc_colour);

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

// The cursor shape as the CRT controller draws it: start bit 5, or a start
// line below the end line, turns it off.
bool cursor_shape_visible(uint8_t start, uint8_t end);

// The Unicode code point of a code page 437 character.
char32_t cp437_code_point(uint8_t character);

}  // namespace terminal_display
