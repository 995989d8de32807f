// The title: set only where the terminal can give the old one back.
#include "host/terminal_title.h"

#include <cstdlib>
#include <ncursesw/curses.h>

#include "host/key_decoder.h"
#include "host/terminfo_text.h"

namespace terminal_display {

namespace {
// xterm's window and icon title, and its stack of both (push, pop).
const char* const xterm_title_start = "\033]0;";
const char* const xterm_title_end = "\007";
const char* const xterm_push_title = "\033[22;0t";
const char* const xterm_pop_title = "\033[23;0t";
// Types that keep the stack though their entries lack XT; and st, whose
// entry has XT though st (0.8) takes neither push nor pop. A status line
// (tsl, dsl) is no way back: dsl empties the title.
const char* const stack_keeping_types[] = {"tmux", "kitty", "xterm-kitty"};
const char* const stackless_xt_types[] = {"st"};

template <size_t count>
bool of_family(const std::string& type, const char* const (&families)[count]) {
    for (const char* family : families) {
        std::string f = family;
        if (type == f || type.rfind(f + "-", 0) == 0) return true;
    }
    return false;
}
}  // namespace

TitleAbilities title_abilities_from_terminfo() {
    TitleAbilities a;
    const char* name = termname();
    if (name) a.type = name;
    a.xterm_title = terminfo_flag("XT");
    const char* tmux = std::getenv("TMUX");
    a.in_tmux = tmux && *tmux;
    return a;
}

bool keeps_a_title_stack(const TitleAbilities& a) {
    if (a.in_tmux || of_family(a.type, stack_keeping_types)) return true;
    return a.xterm_title && !of_family(a.type, stackless_xt_types);
}

TitleSequences title_sequences(const TitleAbilities& a, const std::string& text) {
    TitleSequences t;
    if (!keeps_a_title_stack(a)) return t;
    t.show = std::string(xterm_push_title) + xterm_title_start + text + xterm_title_end;
    t.hide = xterm_pop_title;
    return t;
}

std::string title_text() { return std::string("qtv: ") + terminal_keys::quit_key_name + " quits"; }

}  // namespace terminal_display
