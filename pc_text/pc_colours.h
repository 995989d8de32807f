// The PC's text colours, its attribute byte, and their numbers in a terminal.
#pragma once
#include <cstdint>

constexpr int pc_colours = 16;
constexpr int pc_background_colours = 8;

// A colour number: its base colour in bits 0-2, bit 3 bright.
constexpr uint8_t colour_base_bits = 0x07;
constexpr uint8_t colour_bright_bit = 0x08;

// The text attribute byte: the foreground colour in bits 0-3, the
// background's base colour in bits 4-6, bit 7 blink (or, with blinking off,
// the background's brightness).
constexpr uint8_t attribute_foreground_bits = 0x0F;
constexpr uint8_t attribute_background_bits = 0x70;
constexpr int attribute_background_shift = 4;
constexpr uint8_t attribute_blink_bit = 0x80;

// The PC numbers its colours blue-first (1 blue, 4 red); ANSI red-first (1 red, 4 blue).
int terminal_colour_of_pc(int pc_colour);
