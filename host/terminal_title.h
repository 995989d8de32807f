// qtv's name and quit key in the terminal's title while it owns the
// terminal, and the old title back when it lets go.
#pragma once
#include <string>

namespace terminal_display {

// What the terminal's entry says of its titles.
struct TitleAbilities {
    std::string type;          // the entry's name
    bool xterm_title = false;  // XT: xterm's title sequence and title stack
    bool in_tmux = false;      // TMUX is set: tmux keeps a stack whatever TERM says
};
TitleAbilities title_abilities_from_terminfo();

// Whether the terminal keeps a stack of titles (CSI 22;0t pushes, CSI 23;0t
// pops): only there can the old title be put back.
bool keeps_a_title_stack(const TitleAbilities& abilities);

// The sequences that put text in the title, and that give the old one back;
// both empty where the old title could not be put back, so it stays as it is.
struct TitleSequences {
    std::string show;
    std::string hide;
};
TitleSequences title_sequences(const TitleAbilities& abilities, const std::string& text);

// "qtv: Ctrl+C quits"
std::string title_text();

}  // namespace terminal_display
