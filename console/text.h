// Length-prefixed texts: a length byte 0-255, then that many bytes.
#pragma once
#include <stdint.h>

// The control bytes of DOS text: the line end, and the end-of-file mark
// (Ctrl-Z) that pads a text file to its last block.
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t end_of_file_byte = 0x1A;
// Esc: the PC's Esc key, and what begins a terminal's key and colour sequences.
constexpr uint8_t escape_byte = 0x1B;

using Text = const uint8_t*;             // points at the length byte
constexpr unsigned text_capacity = 256;  // a text variable: length byte + 255

// A text literal stored as the console prints it: Literal{"abc"}.bytes.
template <unsigned N>
struct Literal {
    static_assert(N <= text_capacity, "a text holds at most 255 characters");
    uint8_t bytes[N];
    consteval Literal(const char (&s)[N]) : bytes{} {
        bytes[0] = static_cast<uint8_t>(N - 1);
        for (unsigned i = 0; i + 1 < N; ++i) bytes[i + 1] = static_cast<uint8_t>(s[i]);
    }
};
