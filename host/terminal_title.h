// qtv's name and quit key in the terminal's title or status line while it
// owns the terminal, and the old title back when it lets go.
#pragma once
#include <string>

namespace terminal_display {

// What the terminal's entry says it takes.
struct TitleAbilities {
    bool status_line = false;                                           // hs
    std::string to_status_line, from_status_line, disable_status_line;  // tsl (a column), fsl, dsl
    bool xterm_title = false;                                           // XT: xterm's title sequence and title stack
};
TitleAbilities title_abilities_from_terminfo();

// The sequences that put text in the title, and that give the old one back;
// both empty for a terminal with neither a status line nor xterm's titles.
struct TitleSequences {
    std::string show;
    std::string hide;
};
TitleSequences title_sequences(const TitleAbilities& abilities, const std::string& text);

// "qtv: Ctrl+C quits"
std::string title_text();

}  // namespace terminal_display
