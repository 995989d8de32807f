// Reading a raw terminal's bytes into the one key decoder.
#include "host/key_reader.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace terminal_keys {

bool read_typed(int fd, ByteDecoder& decoder, std::vector<Typed>& typed) {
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
        uint8_t bytes[256];
        ssize_t n = read(fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            decoder.flush(typed);
            return false;
        }
        decoder.feed(bytes, size_t(n), typed);
    }
}

}  // namespace terminal_keys
