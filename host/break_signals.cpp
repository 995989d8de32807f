// The run's signal handlers and the flags and pipe they alone touch.
#include "host/break_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/virtual/caught_signals.h"
#include "platform/virtual/machine.h"
#include "platform/virtual/unfinished_file.h"

namespace {

const int break_numbers[] = {SIGINT, SIGTERM, SIGHUP};

virtual_pc::Machine* volatile attached = nullptr;
volatile std::sig_atomic_t early_break = 0;
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t stop_pending = 0;
int wake_pipe[2] = {-1, -1};
bool installed = false;
bool stop_owner = false;
bool game_running = false;
bool quit_ignored = false;  // SIGQUIT as qtv found it

// The terminal to hand back, for on_ending alone to read: two copies, so that
// a hold while held puts the new one in place at one store, never none.
struct HeldTerminal {
    int modes_fd = -1;
    int output_fd = -1;
    termios found{};
    char undo[256];
    size_t undo_length = 0;
};
HeldTerminal held_terminals[2];
constexpr std::sig_atomic_t none_held = -1;
volatile std::sig_atomic_t held_terminal = none_held;

// Signals whose default action ends the process, but for those above.
const int ending_numbers[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR,
                              SIGSYS,  SIGTRAP, SIGABRT, SIGSTKFLT, SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL};

void wake() {
    int saved = errno;
    const char byte = 0;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
    errno = saved;
}

extern "C" void on_break(int) {
    if (virtual_pc::Machine* m = attached) m->request_break();
    else early_break = 1;
    wake();
}

extern "C" void on_resize(int) {
    resize_pending = 1;
    wake();
}

extern "C" void on_stop(int) {
    stop_pending = 1;
    wake();
}

// The rewrite's made file gone, the terminal as the front-end found it, then
// the signal's own default action (the handler is reset as it runs, and the
// signal is not blocked).
extern "C" void on_ending(int number) {
    virtual_pc::unfinished_file::remove();
    if (held_terminal != none_held) {
        const HeldTerminal& t = held_terminals[held_terminal];
        if (t.output_fd >= 0) (void)!write(t.output_fd, t.undo, t.undo_length);
        tcsetattr(t.modes_fd, TCSANOW, &t.found);
    }
    raise(number);
}

struct sigaction ending_action() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    action.sa_handler = on_ending;
    return action;
}

void set_ending(int number) {
    struct sigaction action = ending_action();
    sigaction(number, &action, nullptr);
    virtual_pc::caught_signals::note(number, true);
}

// Only where nothing else (an ignore inherited, a sanitizer) has one: set,
// and what was there put back, in one call where it was the default. The
// caller holds every signal meanwhile, so none meets the wrong handler.
void set_ending_where_default(int number) {
    struct sigaction action = ending_action(), found{};
    if (sigaction(number, &action, &found) != 0) return;
    if (number == SIGQUIT) quit_ignored = found.sa_handler == SIG_IGN;
    if (found.sa_handler == SIG_DFL && !(found.sa_flags & SA_SIGINFO)) virtual_pc::caught_signals::note(number, true);
    else sigaction(number, &found, nullptr);
}

// A handler that does nothing, rather than SIG_IGN: exec resets handlers, so
// the game gets the default actions.
extern "C" void on_nothing(int) {}

void set(int number, void (*handler)(int)) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = handler;
    sigaction(number, &action, nullptr);
    virtual_pc::caught_signals::note(number, handler != SIG_DFL && handler != SIG_IGN);
}

void set_stop_action() { set(SIGTSTP, stop_owner && !game_running ? on_stop : SIG_DFL); }

}  // namespace

namespace break_signals {

void install() {
    if (installed) return;
    installed = true;
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    for (int number : ending_numbers) set_ending_where_default(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) set_ending_where_default(number);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    for (int number : break_numbers) set(number, on_break);
    set(SIGPIPE, on_nothing);
    set(SIGXFSZ, on_nothing);
    set(SIGWINCH, on_resize);
}

void attach(virtual_pc::Machine* m) {
    attached = m;
    if (m && early_break) {
        m->request_break();
        early_break = 0;
    }
}

int wake_fd() { return wake_pipe[0]; }

void drain() {
    char bytes[64];
    if (wake_pipe[0] >= 0)
        while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
        }
}

void set_game_running(bool running) {
    game_running = running;
    if (running) {
        set(SIGINT, on_nothing);
        set(SIGQUIT, on_nothing);
    } else {
        set(SIGINT, on_break);
        if (quit_ignored) set(SIGQUIT, SIG_IGN);
        else set_ending(SIGQUIT);
    }
    set_stop_action();
}

void take_stops(bool owner) {
    stop_owner = owner;
    stop_pending = 0;
    set_stop_action();
}

bool resize_came() {
    bool came = resize_pending;
    resize_pending = 0;
    return came;
}

bool stop_came() {
    bool came = stop_pending;
    stop_pending = 0;
    return came;
}

void stop_now() {
    set(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // stops here until SIGCONT
    set_stop_action();
}

void stop_job() {
    set(SIGTSTP, SIG_DFL);
    kill(0, SIGTSTP);  // this process too: stops here until SIGCONT
    set_stop_action();
}

void hold_terminal(int modes_fd, const termios& found, int output_fd, const std::string& undo) {
    std::sig_atomic_t next = held_terminal == 0 ? 1 : 0;
    HeldTerminal& t = held_terminals[next];
    t.modes_fd = modes_fd;
    t.found = found;
    t.output_fd = output_fd;
    t.undo_length = std::min(undo.size(), sizeof t.undo);
    std::memcpy(t.undo, undo.data(), t.undo_length);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // all of it in place before a handler may read it
    held_terminal = next;
}

void release_terminal() { held_terminal = none_held; }

}  // namespace break_signals
