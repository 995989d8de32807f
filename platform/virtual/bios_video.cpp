// INT 10h on the virtual PC.
#include "platform/bios_video.h"

#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

namespace {

constexpr uint8_t active_page = 0;

uint16_t page_segment(const MachineState& m) { return visible_text_segment(m); }

void put_cell(MachineState& m, uint8_t page, int row, int column, uint8_t character, uint8_t attribute) {
    uint16_t offset = uint16_t(page * text_page_stride + (row * text_columns + column) * 2);
    m.write_word(page_segment(m), offset, uint16_t(attribute << 8 | character));
}

uint16_t get_cell(const MachineState& m, uint8_t page, int row, int column) {
    uint16_t offset = uint16_t(page * text_page_stride + (row * text_columns + column) * 2);
    return m.read_word(page_segment(m), offset);
}

}  // namespace

void bios_set_video_mode(uint8_t mode) {
    MachineState& m = machine();
    m.seam.record(Call::set_video_mode, {mode});
    uint8_t number = mode & uint8_t(~video_mode_no_clear);
    video_select_mode(m, number);
    for (auto& r : m.video.cursor_row) r = 0;
    for (auto& c : m.video.cursor_column) c = 0;
    bool mono = number == mono_text_mode;
    m.video.cursor_start = mono ? mono_cursor_start : colour_cursor_start;
    m.video.cursor_end = mono ? mono_cursor_end : colour_cursor_end;
    m.video.border = 0;
    // The whole text buffer of the adapter, every page.
    if (!(mode & video_mode_no_clear)) video_fill_text_window(m, visible_text_segment(m), blank_cell);
}

void bios_video_request_5100() { machine().seam.record(Call::video_request_5100, {}); }

void bios_set_cursor_shape(uint8_t start, uint8_t end) {
    MachineState& m = machine();
    m.seam.record(Call::set_cursor_shape, {start, end});
    m.video.cursor_start = start;
    m.video.cursor_end = end;
}

void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    MachineState& m = machine();
    m.seam.record(Call::set_cursor_position, {page, row, column});
    m.video.cursor_row[page & 7] = row;
    m.video.cursor_column[page & 7] = column;
}

CursorState bios_read_cursor(uint8_t page) {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::read_cursor, {page});
    CursorState cursor{m.video.cursor_row[page & 7], m.video.cursor_column[page & 7], m.video.cursor_start,
                       m.video.cursor_end};
    m.seam.returned(call, uint32_t(cursor.row) << 24 | cursor.column << 16 | cursor.start << 8 | cursor.end);
    return cursor;
}

void bios_scroll_window_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    MachineState& m = machine();
    m.seam.record(Call::scroll_window_up, {lines, attribute, top, left, bottom, right});
    if (bottom >= text_rows) bottom = text_rows - 1;
    if (right >= text_columns) right = text_columns - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines >= height) lines = 0;
    if (lines == 0) {
        for (int r = top; r <= bottom; ++r)
            m.fill_words(page_segment(m), uint16_t(active_page * text_page_stride + (r * text_columns + left) * 2),
                         uint16_t(attribute << 8 | ' '), uint16_t(right - left + 1));
        return;
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            int from = r + lines;
            if (lines != 0 && from <= bottom) {
                uint16_t cell = get_cell(m, active_page, from, c);
                put_cell(m, active_page, r, c, uint8_t(cell), uint8_t(cell >> 8));
            } else {
                put_cell(m, active_page, r, c, ' ', attribute);
            }
        }
}

void bios_write_character(uint8_t character, uint8_t page, uint8_t attribute) {
    MachineState& m = machine();
    m.seam.record(Call::write_character, {character, page, attribute});
    put_cell(m, page & 7, m.video.cursor_row[page & 7], m.video.cursor_column[page & 7], character, attribute);
}

void bios_set_border_colour(uint8_t colour) {
    MachineState& m = machine();
    m.seam.record(Call::set_border_colour, {colour});
    // The border register lives on a colour-capable adapter; an MDA has none.
    if (m.video.colour != ColourAdapter::none) m.video.border = colour;
}

uint8_t bios_read_video_mode() {
    MachineState& m = machine();
    m.seam.returned(m.seam.record(Call::read_video_mode, {}), m.video.mode);
    return m.video.mode;
}

EgaInformation bios_read_ega_information() {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::read_ega_information, {});
    const uint8_t information_request = 0x10;
    EgaInformation information{ega_information_marker, information_request};
    // BH: 1 while the adapter sits at the monochrome ports.
    if (m.video.ega_bios) information = {uint8_t(m.video.ega_in_mono_mapping ? 1 : 0), m.video.ega_memory_size};
    m.seam.returned(call, uint32_t(information.bh) << 8 | information.bl);
    return information;
}
