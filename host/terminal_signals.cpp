// Signal handling of the terminal session: the handlers and what they may touch.
#include "host/terminal_signals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using virtual_pc::Machine;

namespace {

const int break_signals[] = {SIGINT, SIGTERM, SIGHUP};
// Left to the game while it runs, as a command processor leaves them.
const int child_signals[] = {SIGINT, SIGQUIT};

// Signal handlers reach the machine and the wait through these alone.
Machine* signalled_machine = nullptr;
int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resize_pending = 0;

void wake_the_wait() {
    int saved = errno;
    const char byte = 0;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
    errno = saved;
}

extern "C" void on_break_signal(int) {
    if (signalled_machine) signalled_machine->break_requested = 1;
    wake_the_wait();
}

extern "C" void on_resize_signal(int) {
    resize_pending = 1;
    wake_the_wait();
}

// While the game runs: nothing for the launcher to do. A handler rather than
// SIG_IGN, because exec resets handlers and so the game gets the defaults.
extern "C" void on_signal_for_child(int) {}

}  // namespace

namespace terminal_signals {

void SessionSignals::install(Machine& m) {
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    signalled_machine = &m;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    auto install = [&](int number, void (*handler)(int)) {
        action.sa_handler = handler;
        saved_[number] = sigaction(number, &action, &saved_actions_[number]) == 0;
    };
    for (int number : break_signals) install(number, on_break_signal);
    install(SIGWINCH, on_resize_signal);
    // SIGQUIT keeps what it had; only a running child changes it.
    saved_[SIGQUIT] = sigaction(SIGQUIT, nullptr, &saved_actions_[SIGQUIT]) == 0;
}

void SessionSignals::restore() {
    for (int number = 1; number < NSIG; ++number)
        if (saved_[number]) sigaction(number, &saved_actions_[number], nullptr), saved_[number] = false;
    signalled_machine = nullptr;
    for (int& fd : wake_pipe)
        if (fd >= 0) close(fd), fd = -1;
}

void SessionSignals::set_child_running(bool child_running) {
    for (int number : child_signals) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (child_running) action.sa_handler = on_signal_for_child;
        else if (number == SIGQUIT) action = saved_actions_[SIGQUIT];
        else action.sa_handler = on_break_signal;
        sigaction(number, &action, nullptr);
    }
}

int SessionSignals::wake_fd() const { return wake_pipe[0]; }

void SessionSignals::drain_wakes() {
    char drained[16];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
}

bool SessionSignals::take_resize() {
    if (!resize_pending) return false;
    resize_pending = 0;
    return true;
}

void SessionSignals::request_resize() { resize_pending = 1; }

}  // namespace terminal_signals
