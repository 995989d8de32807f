// The text console: screen modes, colours, window, cursor and text output.
#pragma once
#include <stdint.h>
#include "console/text.h"

// Start-up: adopt the BIOS mode in force without switching it.
void adopt_video_mode(uint8_t mode);

// The screen number of 80x25 colour text, the one the launcher selects.
constexpr uint8_t colour_text_screen = 11;
void set_screen_mode(uint16_t number);
void clear_screen();
void set_foreground(uint16_t colour);
void set_background(uint16_t colour);
void set_border(uint16_t colour);
void show_cursor(uint16_t visible);
void move_cursor(uint16_t row, uint16_t column);
void tab_to(uint16_t column);
void print_text(Text text);
void new_line();
// The one character output path; goes to a file while output_destination names one.
void output_character(uint8_t character);
