// What a key typed at the terminal means to qtv, whoever reads it: bytes
// from a terminal in raw mode, or characters and key codes from curses. One
// decoder for both, so a key means the same wherever the page goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/key_translation.h"

namespace terminal_keys {

struct Typed {
    enum Kind : uint8_t {
        key,       // a PC key: the bytes DOS direct console input returns
        pc_break,  // the PC's Ctrl-Break
        stop,      // qtv stops, as on SIGTSTP
    };
    Kind kind = key;
    DosKey dos;
};

// A terminal has no Break key: its Ctrl+C and Ctrl+\ are the PC's
// Ctrl-Break, and Ctrl+Alt+C too; Ctrl+Z stops qtv. The PC's own Ctrl+C
// (03h) comes only from a pipe. Everything else is a PC key, or nothing.
// alt: the character came with an Escape prefix, as terminals send Alt+key.
// A key without a DOS counterpart is a key of length 0.
Typed decode_character(char32_t character, bool alt);
// A key curses decoded from an escape sequence (a curses KEY_ code).
Typed decode_key_code(int key_code);

// The name of the quit key, for what qtv shows of itself.
constexpr const char* quit_key_name = "Ctrl+C";

// Long enough for an escape sequence to arrive whole, short enough that Esc feels immediate.
constexpr int escape_delay_ms = 50;

// Bytes typed at a terminal in raw mode: UTF-8 (a byte that is not UTF-8
// is taken as Latin-1), Escape prefixes for Alt, and the escape sequences
// of cursor, editing and function keys as xterm, VT220 and the Linux
// console send them, to the key codes curses would give.
class ByteDecoder {
public:
    // Appends what the bytes mean. An unfinished escape sequence or
    // character is held: the rest may be in the next read.
    void feed(const uint8_t* bytes, size_t count, std::vector<Typed>& out);
    // No more came in time: what is held is taken as it stands (a lone
    // Escape is the Esc key).
    void flush(std::vector<Typed>& out);
    bool holding() const { return !held_.empty(); }

private:
    void decode(bool more_may_come, std::vector<Typed>& out);
    std::string held_;
};

}  // namespace terminal_keys
