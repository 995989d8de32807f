// The signals a terminal session catches: breaks, resizes, and what a running game gets.
#pragma once
#include <array>
#include <csignal>

#include "platform/virtual/machine.h"

namespace terminal_signals {

// While installed, SIGINT, SIGTERM and SIGHUP ask the machine for a break and
// SIGWINCH marks a resize; each wakes a wait on wake_fd(). One session at a time.
class SessionSignals {
public:
    void install(virtual_pc::Machine& m);
    // The actions found at install back in place, the wake pipe closed.
    void restore();
    // While the game runs, SIGINT and SIGQUIT are the game's: caught by a
    // handler that does nothing, so that exec gives the game the defaults.
    void set_child_running(bool child_running);

    // The read end of the wake pipe for poll, -1 when there is none.
    int wake_fd() const;
    void drain_wakes();
    // True once after each resize or request_resize.
    bool take_resize();
    void request_resize();

private:
    std::array<struct sigaction, NSIG> saved_actions_{};
    std::array<bool, NSIG> saved_{};
};

}  // namespace terminal_signals
