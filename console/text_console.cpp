// (Stand-in until the text console lands: the least that lets a run go through.)
#include "console/text_console.h"

#include "files/file_table.h"
#include "lifecycle/memory_areas.h"
#include "platform/bios_video.h"

static ConsoleState& console() { return data_area().console; }

void adopt_video_mode(uint8_t mode) {
    console().mode_number = mode;
    console().attribute = 0x07;
}
void set_screen_mode(uint16_t) {
    bios_set_video_mode(3);
    console().mode_number = 3;
    console().attribute = 0x07;
}
void clear_screen() {
    bios_scroll_window_up(0, console().attribute, 0, 0, 24, 79);
    bios_set_cursor_position(0, 0, 0);
}
void set_foreground(uint16_t colour) { console().attribute = uint8_t((console().attribute & 0xF0) | (colour & 15)); }
void set_background(uint16_t colour) { console().attribute = uint8_t((colour & 15) << 4 | (console().attribute & 0x0F)); }
void set_border(uint16_t colour) { bios_set_border_colour(uint8_t(colour)); }
void show_cursor(uint16_t) {}
void move_cursor(uint16_t row, uint16_t column) { bios_set_cursor_position(0, uint8_t(row), uint8_t(column)); }
void tab_to(uint16_t) {}
void output_character(uint8_t character) {
    uint8_t destination = data_area().files.output_destination;
    if (destination != 0) {
        write_byte(destination, character);
        return;
    }
    CursorState c = bios_read_cursor(0);
    if (character == '\r') {
        bios_set_cursor_position(0, c.row, 0);
    } else if (character == '\n') {
        bios_set_cursor_position(0, uint8_t(c.row + 1), c.column);
    } else {
        bios_write_character(character, 0, console().attribute);
        bios_set_cursor_position(0, c.row, uint8_t(c.column + 1));
    }
}
void print_text(Text text) {
    for (unsigned i = 1; i <= text[0]; ++i) output_character(text[i]);
}
void new_line() {
    output_character('\r');
    output_character('\n');
}
