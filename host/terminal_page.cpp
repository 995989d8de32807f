// The text page as terminal text with its colours.
#include "host/terminal_page.h"

#include <algorithm>
#include <ncursesw/curses.h>

#include "host/cell_style.h"
#include "host/character_set.h"
#include "host/terminal.h"
#include "host/terminfo_text.h"
#include "pc_text/cp437.h"

namespace terminal_display {

namespace {

// Turns the machine's text page into a string of UTF-8 text and terminal control sequences. The
// sequences are first read from terminfo into plain structs, so the page builders only join
// strings and write nothing themselves. Each builder picks its range of rows from the cursor and
// the lowest row with something on it, then has styled_row render them one by one. The terminfo
// readers need curses or terminfo already set up for the terminal.
constexpr int base_colours = 8;

std::string with_parameters(const std::string& format, int first, int second = 0) {
    if (format.empty()) return {};
    // The result is tiparm's own buffer, which a later call may overwrite, so it goes into a
    // string at once.
    const char* s = tiparm(format.c_str(), first, second);
    return s ? padded(s) : "";
}

// A field added to CellStyle belongs here too: styled_row sends no new sequences between cells
// that compare equal.
bool same_style(const CellStyle& a, const CellStyle& b) {
    return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink &&
           a.underline == b.underline && a.hidden == b.hidden;
}

// A cell that shows nothing on a black screen.
bool blank_cell(const virtual_pc::Machine& m, int row, int column) {
    constexpr uint8_t space = 0x20, null_character = 0x00, no_break_space = 0xFF;
    CellStyle style = cell_style(m.video_mode(), m.cell_attribute(row, column));
    uint8_t c = m.cell_character(row, column);
    bool empty_glyph = style.hidden || c == space || c == null_character || c == no_break_space;
    return empty_glyph && style.background == 0 && !style.underline;
}

// The last row in first..last with something on it, or first - 1.
int last_drawn_row(const virtual_pc::Machine& m, int first, int last) {
    for (int row = last; row >= first; --row)
        for (int column = 0; column < page_columns; ++column)
            if (!blank_cell(m, row, column)) return row;
    // With nothing drawn, or first past last, this gives callers an empty range: their loops up to
    // it do not run.
    return first - 1;
}

// One row of 80 cells, each run of one style after its sequences, ended with
// reset; a run of line drawing between its own enter and exit, so no style
// change or reset has to end it.
std::string styled_row(const virtual_pc::Machine& m, const StyleSequences& sequences, const TextForm& text, int row) {
    bool colours = !sequences.background[0].empty();
    std::string out;
    CellStyle current;
    bool started = false, drawing_lines = false;
    auto end_lines = [&] {
        if (drawing_lines) out += text.lines.exit;
        drawing_lines = false;
    };
    for (int column = 0; column < page_columns; ++column) {
        CellStyle style = cell_style(m.video_mode(), m.cell_attribute(row, column));
        if (!started || !same_style(style, current)) {
            end_lines();
            out += sequences.reset;
            out += sequences.foreground[style.foreground];
            out += sequences.background[style.background];
            if (!colours && style.background != 0) out += sequences.reverse;
            if (style.blink) out += sequences.blink;
            if (style.underline) out += sequences.underline;
            current = style;
            started = true;
        }
        uint8_t character = style.hidden ? uint8_t(' ') : m.cell_character(row, column);
        if (text.set == CharacterSet::utf8) {
            out += cp437_to_utf8(character);
            continue;
        }
        CellForm form = cell_form(text.set, text.lines, character);
        if (form.kind == CellForm::line_drawing) {
            if (!drawing_lines) out += text.lines.enter;
            drawing_lines = true;
            out += char(text.lines.byte_of[form.byte]);
        } else {
            end_lines();
            out += char(form.byte);
        }
    }
    end_lines();
    out += sequences.reset;
    return out;
}

// The rows to leave behind: down to the cursor's row, where the shell takes
// over as DOS's prompt would, or further when something is drawn below it.
int rows_to_keep(const virtual_pc::Machine& m) {
    int last = std::min<int>(m.cursor_row(), page_rows - 1);
    for (int row = page_rows - 1; row > last; --row)
        for (int column = 0; column < page_columns; ++column)
            if (!blank_cell(m, row, column)) return row + 1;
    return last + 1;
}

}  // namespace

StyleSequences style_sequences_from_terminfo() {
    StyleSequences s;
    s.reset = padded_capability("sgr0");
    s.blink = padded_capability("blink");
    s.underline = padded_capability("smul");
    s.reverse = padded_capability("rev");
    std::string set_foreground = terminfo_string("setaf");
    std::string set_background = terminfo_string("setab");
    int colours = tigetnum("colors");
    std::string bold = padded_capability("bold");
    // tigetnum answers a missing number with a negative value, which also lands here.
    if (colours < base_colours || set_foreground.empty() || set_background.empty()) {
        // No colours: a bright foreground is bold, as the front-end shows it.
        for (int c = base_colours; c < pc_colours; ++c) s.foreground[c] = bold;
        return s;
    }
    for (int c = 0; c < pc_colours; ++c)
        s.foreground[c] = colours >= pc_colours ? with_parameters(set_foreground, c)
                          : c >= base_colours   ? bold + with_parameters(set_foreground, c - base_colours)
                                                : with_parameters(set_foreground, c);
    for (int c = 0; c < pc_background_colours; ++c) s.background[c] = with_parameters(set_background, c);
    return s;
}

std::string styled_page(const virtual_pc::Machine& m, const StyleSequences& sequences) {
    std::string out;
    int rows = rows_to_keep(m);
    for (int row = 0; row < rows; ++row) out += styled_row(m, sequences, TextForm{}, row) + '\n';
    return out;
}

ScreenSequences screen_sequences_from_terminfo() {
    ScreenSequences s;
    std::string cursor_address = terminfo_string("cup");
    for (int row = 0; row < page_rows; ++row) s.row_start[size_t(row)] = with_parameters(cursor_address, row, 0);
    s.clear = padded_capability("clear");
    // Without a clear sequence, going to the top left and erasing to the end of the screen does
    // the same.
    if (s.clear.empty()) s.clear = s.row_start[0] + padded_capability("ed");
    return s;
}

// Moves the window no further than the cursor requires. With 24 rows shown from 0, cursor row 24
// gives top 1; going back to row 5 keeps 1, and row 0 gives 0.
int window_top(int previous_top, int cursor_row, int shown_rows) {
    int row = std::clamp(cursor_row, 0, page_rows - 1);
    int top = previous_top;
    if (row < top) top = row;
    if (row >= top + shown_rows) top = row - shown_rows + 1;
    return std::clamp(top, 0, std::max(0, page_rows - shown_rows));
}

std::string page_left_behind(const virtual_pc::Machine& m, const StyleSequences& styles, const ScreenSequences& screen,
                             const TextForm& text, int shown_rows) {
    int cursor = std::clamp<int>(m.cursor_row(), 0, page_rows - 1);
    int last = std::max(cursor, last_drawn_row(m, cursor + 1, page_rows - 1));
    // A terminal shorter than the page scrolls its top rows into the scrollback.
    int scrolled = std::max(0, last + 1 - shown_rows);
    std::string out = screen.clear;
    for (int row = 0; row <= last; ++row) {
        out += styled_row(m, styles, text, row);
        if (row < last) out += '\n';
    }
    // Past the cursor's row something is drawn, so the row below it is on the screen.
    size_t below = size_t(cursor + 1 - scrolled);
    if (last == cursor || screen.row_start[below].empty()) out += '\n';
    else out += screen.row_start[below];
    return out;
}

}  // namespace terminal_display
