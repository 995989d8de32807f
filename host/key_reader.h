// Keys typed at a terminal in raw mode, read as they come and decoded.
#pragma once
#include <vector>

#include "host/key_decoder.h"

namespace terminal_keys {

// Reads what has been typed at fd without waiting, except for the rest of an
// escape sequence or character begun (escape_delay_ms), and appends what it
// means. False when the terminal gives no more (hung up, closed).
bool read_typed(int fd, ByteDecoder& decoder, std::vector<Typed>& typed);

}  // namespace terminal_keys
