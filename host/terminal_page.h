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

// The page's rows of 80 cells, down to the cursor's row or the last row with
// something on it; each run of one style after its sequences, every line
// ended with reset so what follows the page is in the terminal's own colours.
std::string styled_page(const virtual_pc::Machine& m, const StyleSequences& sequences);

}  // namespace terminal_display
