// Whether the terminal's type can show the page: known to terminfo, and able
// to put the cursor anywhere. Checked before curses sends anything.
#include "host/escaped_text.h"
#include "host/terminal.h"
#include "host/terminfo_text.h"

#include <cstdlib>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>  // last: it defines a macro for every capability name

namespace terminal_display {

namespace {
// The type that most terminal emulators take, offered when TERM names none.
const char* const common_type = "xterm-256color";
}  // namespace

std::string terminal_type_refusal(const char* type, bool known, bool addressable, bool common_type_known) {
    std::string shown = type ? escaped(type) : std::string();
    std::string why = !type || !*type ? "TERM is not set, so the terminal's type is unknown"
                      : !known        ? "the terminal type '" + shown + "' is not known here"
                      : !addressable  ? "the terminal type '" + shown + "' cannot move the cursor"
                                      : "";
    if (why.empty()) return {};
    std::string hint = !known && common_type_known
                           ? std::string("Most terminals take the type ") + common_type + ":\n  TERM=" + common_type +
                                 " qtv\nor set TERM to the terminal's own type, or pipe the keys and the page:\n"
                           : "Set TERM to the terminal's type, or pipe the keys and the page:\n";
    return "qtv: " + why + ".\n" + hint + "  echo x | qtv > page.txt";
}

std::string check_terminal_type(int fd, std::initializer_list<const char*> held, std::string* sequences) {
    const char* type = std::getenv("TERM");
    int error = 0;
    bool known = type && *type && setupterm(nullptr, fd, &error) == OK;
    bool addressable = false;
    if (known) {
        addressable = !terminfo_string("cup").empty() && !terminfo_flag("hc");
        if (sequences)
            for (const char* name : held) *sequences += padded_capability(name);
        del_curterm(cur_term);
    }
    bool common_known = false;
    if (!known && setupterm(common_type, fd, &error) == OK) {
        common_known = true;
        del_curterm(cur_term);
    }
    return terminal_type_refusal(type, known, addressable, common_known);
}

}  // namespace terminal_display
