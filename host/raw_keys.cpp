// Raw keys from a terminal whose output is redirected: modes, reading, the break key.
#include "host/raw_keys.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "host/break_signals.h"
#include "host/key_translation.h"

namespace {
constexpr unsigned char escape = 0x1B;
constexpr unsigned char last_ascii = 0x7F;
}  // namespace

bool RawKeys::start() {
    if (tcgetattr(STDIN_FILENO, &found_) != 0) return false;
    active_ = true;
    break_signals::take_stops(true);
    set_raw(true);
    return true;
}

void RawKeys::set_raw(bool raw) {
    if (!raw) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &found_);
        return;
    }
    termios modes = found_;
    modes.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    modes.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

void RawKeys::take_stop() {
    if (!break_signals::stop_came()) return;
    set_raw(false);
    break_signals::stop_now();
    set_raw(true);
}

void RawKeys::read_keys() {
    unsigned char bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0) {
        if (errno != EINTR && errno != EAGAIN) m_.input_ended = true;
        return;
    }
    if (n == 0) {
        m_.input_ended = true;
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        // Ctrl+Alt+C arrives as Escape and Ctrl+C in one piece: the terminal's Ctrl-Break.
        if (bytes[i] == escape && i + 1 < n && terminal_keys::is_break_key(bytes[i + 1], true)) {
            m_.break_requested = 1;
            return;
        }
        if (bytes[i] > last_ascii) {
            m_.keys.push_back(bytes[i]);
            continue;
        }
        terminal_keys::DosKey key = terminal_keys::translate_character(bytes[i], false);
        m_.keys.insert(m_.keys.end(), key.bytes, key.bytes + key.length);
    }
}

void RawKeys::refill_keys(bool wait) {
    do {
        take_stop();
        int wake = break_signals::wake_fd();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = poll(fds, wake >= 0 ? 2 : 1, wait ? -1 : 0);
        if (ready < 0 && errno != EINTR) m_.input_ended = true;
        if (ready > 0 && (fds[1].revents & POLLIN)) break_signals::drain();
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_keys();
        if (ready > 0 && (fds[0].revents & POLLNVAL)) m_.input_ended = true;
    } while (wait && m_.keys.empty() && !m_.break_requested && !m_.input_ended);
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
