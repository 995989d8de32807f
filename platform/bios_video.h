// PC BIOS video services, INT 10h: one BIOS call each, none of which reports a failure.
//
// Each does what the BIOS of the adapter that is there does; a function that
// BIOS lacks has no effect. Where an answer may be missing the core checks
// it (the EGA marker below).
#pragma once
#include <stdint.h>

struct CursorState {
    uint8_t row;     // DH
    uint8_t column;  // DL
    uint8_t start;   // CH: start scan line
    uint8_t end;     // CL: end scan line
};

struct EgaInformation {
    uint8_t bh;  // still 55h when no EGA BIOS answered
    uint8_t bl;  // video memory size 0-3
};

// AH=00h. Sets the mode and clears the screen unless bit 7 of mode is set.
void bios_set_video_mode(uint8_t mode);
// AX=5100h, as the launcher has always issued it; nothing is read back.
void bios_video_request_5100();
// AH=01h: the cursor's start and end scan lines; start bit 5 hides it.
void bios_set_cursor_shape(uint8_t start, uint8_t end);
// AH=02h.
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);
// AH=03h: the page's cursor position and the shape.
CursorState bios_read_cursor(uint8_t page);
// AH=06h: scrolls the window up by lines, blank lines in attribute; 0 lines blanks it.
void bios_scroll_window_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
// AH=09h, CX=1: the character and attribute at the cursor, which does not move.
void bios_write_character(uint8_t character, uint8_t page, uint8_t attribute);
// AH=0Bh, BH=0: the border (overscan) colour.
void bios_set_border_colour(uint8_t colour);
// AH=0Fh: AL, the current mode (bit 7 as set with the mode).
uint8_t bios_read_video_mode();
// AH=12h BL=10h with BH=55h: BH unchanged (55h) means no EGA BIOS answered,
// and BL is then not an answer either.
EgaInformation bios_read_ega_information();
