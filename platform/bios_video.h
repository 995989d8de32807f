// PC BIOS video services, INT 10h. Each function is one BIOS call.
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

void bios_set_video_mode(uint8_t mode);                        // AH=00h
void bios_video_request_5100();                                // AX=5100h, nothing used
void bios_set_cursor_shape(uint8_t start, uint8_t end);        // AH=01h
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column);  // AH=02h
CursorState bios_read_cursor(uint8_t page);                    // AH=03h
void bios_scroll_window_up(uint8_t lines, uint8_t attribute,   // AH=06h, 0 lines blanks
                           uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void bios_write_character(uint8_t character, uint8_t page, uint8_t attribute);  // AH=09h, CX=1
void bios_set_border_colour(uint8_t colour);                   // AH=0Bh, BH=0
uint8_t bios_read_video_mode();                                // AH=0Fh: AL
EgaInformation bios_read_ega_information();                    // AH=12h BL=10h, BH=55h marker
