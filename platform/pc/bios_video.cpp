// INT 10h on the real BIOS.
#include "platform/bios_video.h"

#include "platform/pc/registers.h"

namespace {
constexpr uint8_t set_mode = 0x00;
constexpr uint8_t set_cursor_shape = 0x01;
constexpr uint8_t set_cursor_position = 0x02;
constexpr uint8_t read_cursor = 0x03;
constexpr uint8_t scroll_up = 0x06;
constexpr uint8_t write_character = 0x09;
constexpr uint8_t set_palette = 0x0B;
constexpr uint8_t read_mode = 0x0F;
constexpr uint8_t alternate_select = 0x12;
constexpr uint8_t ega_information = 0x10;  // BL of alternate_select
constexpr uint8_t ega_marker = 0x55;       // BH: an EGA BIOS changes it
constexpr uint16_t request_5100 = 0x5100;

Registers& video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return call(interrupt::video, ax, bx, cx, dx);
}
}  // namespace

void bios_set_video_mode(uint8_t mode) { video(pair(set_mode, mode)); }

void bios_video_request_5100() { video(request_5100); }

void bios_set_cursor_shape(uint8_t start, uint8_t end) { video(high(set_cursor_shape), 0, pair(start, end)); }

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    video(high(set_cursor_position), high(page), 0, pair(row, column));
}

CursorState bios_read_cursor(uint8_t page) {
    Registers& r = video(high(read_cursor), high(page));
    return {r.dh, r.dl, r.ch, r.cl};
}

void bios_scroll_window_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    video(pair(scroll_up, lines), high(attribute), pair(top, left), pair(bottom, right));
}

void bios_write_character(uint8_t character, uint8_t page, uint8_t attribute) {
    video(pair(write_character, character), pair(page, attribute), 1);
}

void bios_set_border_colour(uint8_t colour) { video(high(set_palette), colour); }  // BH = 0: the border

uint8_t bios_read_video_mode() { return video(high(read_mode)).al; }

EgaInformation bios_read_ega_information() {
    Registers& r = video(high(alternate_select), pair(ega_marker, ega_information));
    return {r.bh, r.bl};
}
