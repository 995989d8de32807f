// The text page as terminal text with its colours, for what stays on the
// terminal after the launcher has ended.
#pragma once
#include <string>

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

// From the terminal's terminfo entry; curses must have set the terminal up.
StyleSequences style_sequences_from_terminfo();

// A terminfo string capability, empty when the terminal has none.
std::string terminfo_string(const char* name);

// The sequences that place the page left behind.
struct ScreenSequences {
    std::string clear;           // the screen cleared, the cursor at the top left
    std::string cursor_address;  // terminfo cup, with row and column parameters
};
ScreenSequences screen_sequences_from_terminfo();

// The first page row a terminal of shown_rows shows: the previous window
// while it holds the cursor's row, else moved just far enough to hold it.
int window_top(int previous_top, int cursor_row, int shown_rows);

// What is written once the terminal is handed back: the screen cleared and
// the window's rows from top_row drawn from the top left, down to the
// cursor's row or the last row with something on it; then the cursor at the
// start of the row after the cursor's, where DOS would put its prompt.
std::string page_left_behind(const virtual_pc::Machine& m, const StyleSequences& styles,
                             const ScreenSequences& screen, int top_row, int shown_rows);

// The page's rows of 80 cells, down to the cursor's row or the last row with
// something on it; each run of one style after its sequences, every line
// ended with reset so what follows the page is in the terminal's own colours.
std::string styled_page(const virtual_pc::Machine& m, const StyleSequences& sequences);

}  // namespace terminal_display
