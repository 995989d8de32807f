// Text output: screen modes, colours, window, cursor, and output to a file.
#include "console/text_console.h"

#include "console/console_state.h"
#include "console/display.h"
#include "files/file_table.h"
#include "platform/bios_video.h"
#include "platform/machine.h"
#include "platform/pc_addresses.h"

namespace {

// Keeps one console record in the data area and prints by two paths. Text goes straight into video
// memory when direct_path_open allows it, otherwise character by character through
// output_character, which may send it to a file instead. Both screen paths start from the BIOS
// cursor and share wrap_column and wrap_line. A mode must be adopted or set before anything is
// printed, since that fills in the segment, window and page the rest relies on.
constexpr uint8_t last_border_mode = 5;  // modes 0-5 have a border register

constexpr uint8_t colour_mode_screen = 3;  // BIOS mode 3 found at start-up
constexpr uint8_t mono_screen = 2;
constexpr uint8_t other_mode_screen = 0;  // replaced before anything is written

constexpr uint8_t light_grey = 7;
constexpr uint8_t black = 0;
constexpr uint8_t colour_count = 16;
constexpr uint8_t foreground_bits = 0x0F;
constexpr uint8_t background_bits = 0xF0;
constexpr uint8_t initial_attribute = 0x07;

constexpr uint8_t hidden_cursor_start = 0x0F;
constexpr uint8_t hidden_cursor_end = 0x00;
constexpr uint8_t scan_line_bits = 0x1F;

constexpr uint8_t space = 0x20;

bool inside_window(const ConsoleState& c, uint8_t row, uint8_t column) {
    return row >= c.window_top && row <= c.window_bottom && column >= c.window_left && column <= c.window_right;
}

// The column after which output wraps.
uint8_t wrap_column(const ConsoleState& c, uint8_t row, uint8_t column) {
    return inside_window(c, row, column) ? c.window_right : c.last_column;
}

uint16_t text_segment(uint8_t mode) {
    if (mode == mono_text_mode) return mono_text_segment;
    // An EGA on a monochrome monitor keeps its text at B000h.
    if (display_state().adapter_class == class_ega_mono) return mono_text_segment;
    return colour_text_segment;
}

// The part every mode set and the start-up adoption share.
void reset_state(uint8_t mode, uint8_t screen) {
    ConsoleState& c = console_state();
    c.mode_number = mode;
    c.screen_number = screen;
    c.screen_segment = text_segment(mode);
    c.window_top = 0;
    c.window_left = 0;
    c.window_bottom = text_rows - 1;
    c.window_right = text_columns - 1;
    c.last_column = text_columns - 1;
    c.continuation_column = 0;
    c.page = 0;
    c.column_counter = 0;
}

void read_cursor_shape() {
    ConsoleState& c = console_state();
    CursorState cursor = bios_read_cursor(c.page);
    c.cursor_start = cursor.start;
    c.cursor_end = cursor.end;
}

void apply_cursor_shape() {
    ConsoleState& c = console_state();
    bios_set_cursor_shape(c.cursor_start & scan_line_bits, c.cursor_end & scan_line_bits);
}

void put_carriage_return() {
    ConsoleState& c = console_state();
    c.column_counter = 0;
    CursorState cursor = bios_read_cursor(c.page);
    uint8_t column = inside_window(c, cursor.row, cursor.column) ? c.window_left : 0;
    bios_set_cursor_position(c.page, cursor.row, column);
    c.column_counter = column;
}

void put_line_feed() {
    ConsoleState& c = console_state();
    CursorState cursor = bios_read_cursor(c.page);
    if (inside_window(c, cursor.row, cursor.column) && cursor.row == c.window_bottom)
        bios_scroll_window_up(1, c.attribute, c.window_top, c.window_left, c.window_bottom, c.window_right);
    else bios_set_cursor_position(c.page, uint8_t(cursor.row + 1), cursor.column);
}

// The line end of an automatic wrap: on to the next row, at continuation_column.
void wrap_line() {
    ConsoleState& c = console_state();
    put_carriage_return();
    put_line_feed();
    CursorState cursor = bios_read_cursor(c.page);
    bios_set_cursor_position(c.page, cursor.row, c.continuation_column);
}

bool direct_path_open() {
    const ConsoleState& c = console_state();
    return c.direct_output && (c.screen_number == mono_screen || c.screen_number == colour_mode_screen) &&
           file_table().output_destination == 0;
}

// Stores the characters straight into the text page; the BIOS cursor is
// set only at line ends and once at the end.
void print_direct(Text text) {
    ConsoleState& c = console_state();
    CursorState cursor = bios_read_cursor(c.page);
    uint8_t row = cursor.row;
    uint8_t column = cursor.column;
    for (uint16_t i = 1; i <= text[0]; ++i) {
        uint16_t offset = uint16_t(c.page * text_page_stride + (row * text_columns + column) * 2);
        memory_write_word(c.screen_segment, offset, uint16_t(text[i] | c.attribute << 8));
        ++c.column_counter;
        if (column == wrap_column(c, row, column)) {
            wrap_line();
            cursor = bios_read_cursor(c.page);
            row = cursor.row;
            column = cursor.column;
        } else {
            ++column;
        }
    }
    bios_set_cursor_position(c.page, row, column);
}

}  // namespace

void adopt_video_mode(uint8_t mode) {
    ConsoleState& c = console_state();
    uint8_t screen = mode == colour_text_mode ? colour_mode_screen
                     : mode == mono_text_mode ? mono_screen
                                              : other_mode_screen;
    reset_state(mode, screen);
    c.attribute = initial_attribute;
    c.direct_output = 1;
    c.cursor_shown = 0;
    read_cursor_shape();
}

// Every screen number selects the colour text screen: the launcher uses 11 only.
void set_screen_mode(uint16_t) {
    ConsoleState& c = console_state();
    uint16_t code = display_state().display_code;
    bool mono = (monochrome_classes >> (code & class_bits)) & 1;
    uint8_t mode = mono ? mono_text_mode : colour_text_mode;

    // Beside a second, monochrome adapter the BIOS must be told which one to drive.
    if ((code & 0xFF) > class_bits) {
        uint8_t equipment = memory_read_byte(bios_data_segment, bda_equipment);
        equipment = uint8_t((equipment & ~equipment_video_bits) | (mono ? equipment_mono : equipment_colour_80));
        memory_write_byte(bios_data_segment, bda_equipment, equipment);
    }
    bios_video_request_5100();
    bios_set_video_mode(mode & uint8_t(~video_mode_no_clear));

    reset_state(mode, mono ? mono_screen : colour_text_screen);
    set_foreground(light_grey);
    set_background(black);
    read_cursor_shape();
    if (c.cursor_shown) apply_cursor_shape();
}

void clear_screen() {
    ConsoleState& c = console_state();
    bios_scroll_window_up(0, c.attribute, c.window_top, c.window_left, c.window_bottom, c.window_right);
    bios_set_cursor_position(c.page, c.window_top, c.window_left);
    c.column_counter = c.window_left;
}

void set_foreground(uint16_t colour) {
    ConsoleState& c = console_state();
    uint8_t v = uint8_t(colour);
    c.attribute = v < colour_count ? uint8_t((c.attribute & background_bits) | v) : v;
}

void set_background(uint16_t colour) {
    ConsoleState& c = console_state();
    uint8_t v = uint8_t(colour);
    c.attribute = v < colour_count ? uint8_t(v * colour_count | (c.attribute & foreground_bits)) : v;
}

void set_border(uint16_t colour) {
    if (console_state().mode_number <= last_border_mode) bios_set_border_colour(uint8_t(colour));
}

void show_cursor(uint16_t visible) {
    ConsoleState& c = console_state();
    c.cursor_shown = uint8_t(visible);
    if (c.cursor_shown) apply_cursor_shape();
    else bios_set_cursor_shape(hidden_cursor_start, hidden_cursor_end);
}

void move_cursor(uint16_t row, uint16_t column) {
    ConsoleState& c = console_state();
    c.column_counter = uint8_t(column);
    bios_set_cursor_position(c.page, uint8_t(row), uint8_t(column));
}

void tab_to(uint16_t column) {
    ConsoleState& c = console_state();
    uint16_t target = uint16_t(column + c.window_left);
    if (target <= c.column_counter) return;
    for (uint16_t n = uint16_t(target - c.column_counter); n != 0; --n) output_character(space);
}

void output_character(uint8_t character) {
    uint8_t destination = file_table().output_destination;
    if (destination != 0) {
        write_byte(destination, character);
        return;
    }
    if (character == carriage_return) {
        put_carriage_return();
        return;
    }
    if (character == line_feed) {
        put_line_feed();
        return;
    }
    ConsoleState& c = console_state();
    ++c.column_counter;
    bios_write_character(character, c.page, c.attribute);
    CursorState cursor = bios_read_cursor(c.page);
    if (cursor.column == wrap_column(c, cursor.row, cursor.column)) wrap_line();
    else bios_set_cursor_position(c.page, cursor.row, uint8_t(cursor.column + 1));
}

void print_text(Text text) {
    if (text[0] == 0) return;
    if (direct_path_open()) {
        print_direct(text);
        return;
    }
    for (uint16_t i = 1; i <= text[0]; ++i) output_character(text[i]);
}

void new_line() {
    output_character(carriage_return);
    output_character(line_feed);
}
