// The terminal front-end of the virtual PC.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/pc_addresses.h"
#include "platform/virtual/host_hooks.h"
#include "platform/virtual/machine.h"

// Runs the launcher in the terminal: the text page shown, keys from the keyboard.
// A terminal smaller than 80x24, or one that cannot address the cursor, is
// refused with exit code 2 before the launcher starts. The terminal's key
// and child hooks join the others in hooks (a test's execute).
int run_in_terminal(virtual_pc::Machine& m, virtual_pc::HostHooks hooks = {});

namespace terminal_display {

constexpr int page_rows = text_rows;
constexpr int page_columns = text_columns;
// 80x24 shows a window of 24 page rows that holds the cursor.
constexpr int smallest_rows = 24;

struct TerminalSize {
    int rows = 0;
    int columns = 0;
};

// Empty when a terminal of that size shows the whole page, else the message that refuses it.
std::string size_refusal(TerminalSize size);
// Empty when the terminal type can show the page, else the message that
// refuses it; common_type_known: xterm-256color is there to offer instead.
std::string terminal_type_refusal(const char* type, bool known, bool addressable, bool common_type_known);
// The same for the terminal type in TERM, read from terminfo for the terminal
// at fd; from the same reading, where it is known, the capabilities `held`
// one after another as tputs sends them.
std::string check_terminal_type(int fd, std::initializer_list<const char*> held = {}, std::string* sequences = nullptr);

// The terminal driven for one machine: what run_in_terminal sets up around
// the launcher, open to tests that drive the machine themselves.
class TerminalSession {
public:
    explicit TerminalSession(virtual_pc::Machine& m);
    ~TerminalSession();  // finishes
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Takes the terminal: raw keys, the page drawn, break signals caught.
    // False with a message when the terminal cannot be driven or is too small.
    bool start(std::string& message);
    // Draws what changed and adds the keys typed; with wait, until there is a
    // key, a break or the end of input, using no CPU meanwhile.
    void refill_keys(bool wait);
    // Gives the terminal to a child in its own modes, and takes it back.
    void child_hook(bool child_running);
    // Hands the terminal back as it was and leaves the last page readable.
    void finish();

    class FrontEnd;

private:
    std::unique_ptr<FrontEnd> front_end_;
};

}  // namespace terminal_display
