// Keys typed at a terminal in raw mode, read one at a time and decoded.
#pragma once
#include <termios.h>
#include <vector>

#include "host/key_decoder.h"

namespace terminal_keys {

// Reads what has been typed at fd without waiting, except for the rest of an
// escape sequence or character begun (escape_delay_ms), up to the first key
// DOS can read, a break or a stop, and appends what it means. What was typed
// after it stays in the terminal for whoever reads next, as the PC's keyboard
// buffer keeps it for the game. False when the terminal gives no more (hung
// up, closed).
bool read_typed(int fd, ByteDecoder& decoder, std::vector<Typed>& typed);

// The input modes for read_typed: raw, but Enter still arrives as a newline,
// so that a line typed ahead ends as a line for a game that reads lines.
void keep_enter_a_newline(termios& modes);

}  // namespace terminal_keys
