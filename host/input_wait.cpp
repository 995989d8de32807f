// Standard input and the break signals' pipe, polled together.
#include "host/input_wait.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "host/break_signals.h"

namespace {

enum class Input { quiet, readable, ended };

Input look_at_input(bool block) {
    int wake = break_signals::wake_fd();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    int ready = poll(fds, wake >= 0 ? 2 : 1, block ? -1 : 0);
    if (ready < 0) return errno == EINTR ? Input::quiet : Input::ended;
    if (ready > 0 && (fds[1].revents & POLLIN)) break_signals::drain();
    if (fds[0].revents & POLLNVAL) return Input::ended;
    // A hang-up is read too: what came before it, then its end.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) return Input::readable;
    return Input::quiet;
}

}  // namespace

void take_keys_from_input(virtual_pc::Machine& m, bool wait, const std::function<bool()>& read_keys,
                          const std::function<void()>& before_each_look) {
    for (;;) {
        if (before_each_look) before_each_look();
        bool block = wait && !m.input_at_hand();
        switch (look_at_input(block)) {
            case Input::readable:
                if (!read_keys()) m.end_input();
                return;
            case Input::ended: m.end_input(); return;
            case Input::quiet: break;
        }
        if (!block) return;
    }
}
