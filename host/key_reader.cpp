// Reading a raw terminal's bytes into the one key decoder.
#include "host/key_reader.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

#include "console/text.h"

namespace terminal_keys {

namespace {

// A key that ends a wait for one; a key of no DOS counterpart does not.
bool ends_the_wait(const std::vector<Typed>& typed, size_t from) {
    for (size_t i = from; i < typed.size(); ++i)
        if (typed[i].kind != Typed::key || typed[i].dos.length > 0) return true;
    return false;
}

}  // namespace

bool read_typed(int fd, ByteDecoder& decoder, std::vector<Typed>& typed) {
    size_t first = typed.size();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, decoder.holding() ? escape_delay_ms : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (p.revents & POLLNVAL)) {
            decoder.flush(typed);
            return false;
        }
        if (ready == 0) {
            decoder.flush(typed);
            return true;
        }
        // A byte at a time: nothing past the key is taken from the terminal.
        uint8_t byte = 0;
        ssize_t n = read(fd, &byte, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            decoder.flush(typed);
            return false;
        }
        if (byte == line_feed) byte = carriage_return;  // Enter, as the terminal's ICRNL turned it
        decoder.feed(&byte, 1, typed);
        if (!decoder.holding() && ends_the_wait(typed, first)) return true;
    }
}

void keep_enter_a_newline(termios& modes) {
    modes.c_iflag |= ICRNL;
    modes.c_iflag &= tcflag_t(~(INLCR | IGNCR));
}

}  // namespace terminal_keys
