// Raw keys from a terminal whose output is redirected: modes, reading, the break key.
#include "host/raw_keys.h"

#include <unistd.h>

#include "host/break_signals.h"
#include "host/input_wait.h"
#include "host/key_reader.h"

using terminal_keys::Typed;

bool RawKeys::start() {
    if (tcgetattr(STDIN_FILENO, &found_) != 0) return false;
    active_ = true;
    break_signals::take_stops(true);
    set_raw(true);
    return true;
}

void RawKeys::set_raw(bool raw) {
    // Held from before the first change until the modes are back.
    if (!raw) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &found_);
        break_signals::release_terminal();
        return;
    }
    break_signals::hold_terminal(STDIN_FILENO, found_, -1, {});
    termios modes = found_;
    modes.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    modes.c_iflag &= tcflag_t(~(IXON | ISTRIP | BRKINT));
    terminal_keys::keep_enter_a_newline(modes);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

void RawKeys::take_stop() {
    if (break_signals::stop_came()) stop_here(false);
}

void RawKeys::stop_here(bool whole_job) {
    set_raw(false);
    whole_job ? break_signals::stop_job() : break_signals::stop_now();
    set_raw(true);
}

void RawKeys::take(const std::vector<Typed>& typed) {
    for (const Typed& t : typed) {
        if (t.kind == Typed::pc_break) {
            m_.request_break();
            return;
        }
        if (t.kind == Typed::stop) stop_here(true);
        else m_.push_keys(t.dos.bytes, t.dos.length);
    }
}

bool RawKeys::read_keys() {
    std::vector<Typed> typed;
    bool more = terminal_keys::read_typed(STDIN_FILENO, decoder_, typed);
    take(typed);
    return more;
}

void RawKeys::refill_keys(bool wait) {
    take_keys_from_input(
        m_, wait, [this] { return read_keys(); }, [this] { take_stop(); });
}

void RawKeys::child_hook(bool child_running) {
    if (!active_) return;
    if (child_running) {
        set_raw(false);
        break_signals::set_game_running(true);
        return;
    }
    break_signals::set_game_running(false);
    break_signals::stop_came();
    set_raw(true);
}

void RawKeys::finish() {
    if (!active_) return;
    active_ = false;
    set_raw(false);
    break_signals::take_stops(false);
}
