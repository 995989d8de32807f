// Terminfo capabilities, and sequences sent as tputs sends them.
#include "host/terminfo_text.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>  // last: it defines a macro for every capability name

namespace terminal_display {

namespace {

// tputs hands out one character at a time to a function without context.
std::string* collected = nullptr;

extern "C" int collect(int c) {
    if (collected) *collected += char(c);
    return c;
}

}  // namespace

std::string terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

bool terminfo_flag(const char* name) { return tigetflag(name) > 0; }

std::string padded(const std::string& sequence) {
    std::string out;
    if (sequence.empty()) return out;
    collected = &out;
    tputs(sequence.c_str(), 1, collect);
    collected = nullptr;
    return out;
}

std::string padded_capability(const char* name) { return padded(terminfo_string(name)); }

}  // namespace terminal_display
