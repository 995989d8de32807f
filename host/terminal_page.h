// The text page as terminal text with its colours, for what stays on the
// terminal after the launcher has ended.
#pragma once
#include <array>
#include <string>

#include "host/character_set.h"
#include "host/terminal.h"
#include "platform/virtual/machine.h"

namespace terminal_display {

// The control sequences that set each part of a style; empty when the terminal has none.
struct StyleSequences {
    std::string reset;
    std::string foreground[16];  // by terminal colour number
    std::string background[8];
    std::string blink;
    std::string underline;
    std::string reverse;  // stands in for a background on a terminal without colours
};

// From the terminal's terminfo entry, padded as tputs sends them; the
// terminal must have been set up (curses or setupterm).
StyleSequences style_sequences_from_terminfo();

// The sequences that place the page left behind, as sent.
struct ScreenSequences {
    std::string clear;  // the screen cleared, the cursor at the top left
    std::array<std::string, page_rows>
        row_start;  // the cursor to the start of a terminal row; empty when it cannot move
};
ScreenSequences screen_sequences_from_terminfo();

// The first page row a terminal of shown_rows shows: the previous window
// while it holds the cursor's row, else moved just far enough to hold it.
int window_top(int previous_top, int cursor_row, int shown_rows);

// What is written once the terminal is handed back: the screen cleared and
// the page's rows drawn from the top left, down to the cursor's row or the
// last row with something on it, so that a terminal of fewer rows than that
// has the top ones in its scrollback; then the cursor at the start of the row
// after the cursor's, where DOS would put its prompt. The characters in text's form.
std::string page_left_behind(const virtual_pc::Machine& m, const StyleSequences& styles, const ScreenSequences& screen,
                             const TextForm& text, int shown_rows);

// The page's rows of 80 cells, down to the cursor's row or the last row with
// something on it; each run of one style after its sequences, every line
// ended with reset so what follows the page is in the terminal's own colours;
// in UTF-8, for files and pipes.
std::string styled_page(const virtual_pc::Machine& m, const StyleSequences& sequences);

}  // namespace terminal_display
