// The title line: a status line where terminfo has one, else xterm's title.
#include "host/terminal_title.h"

#include <ncursesw/curses.h>

#include "host/key_decoder.h"
#include "host/terminfo_text.h"

namespace terminal_display {

namespace {
// xterm's window title, and its stack of titles (push, pop).
const char* const xterm_title_start = "\033]0;";
const char* const xterm_title_end = "\007";
const char* const xterm_push_title = "\033[22;0t";
const char* const xterm_pop_title = "\033[23;0t";
constexpr int first_column = 0;
}  // namespace

TitleAbilities title_abilities_from_terminfo() {
    TitleAbilities a;
    a.status_line = terminfo_flag("hs");
    a.to_status_line = terminfo_string("tsl");
    a.from_status_line = terminfo_string("fsl");
    a.disable_status_line = terminfo_string("dsl");
    a.xterm_title = terminfo_flag("XT");
    return a;
}

TitleSequences title_sequences(const TitleAbilities& a, const std::string& text) {
    TitleSequences t;
    if (a.status_line && !a.to_status_line.empty() && !a.from_status_line.empty()) {
        const char* to = tiparm(a.to_status_line.c_str(), first_column);
        if (!to) return t;
        t.show = padded(to) + text + padded(a.from_status_line);
        t.hide = padded(a.disable_status_line);
        return t;
    }
    if (a.xterm_title) {
        t.show = std::string(xterm_push_title) + xterm_title_start + text + xterm_title_end;
        t.hide = xterm_pop_title;
    }
    return t;
}

std::string title_text() { return std::string("qtv: ") + terminal_keys::quit_key_name + " quits"; }

}  // namespace terminal_display
