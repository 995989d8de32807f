// Keys as the terminal delivers them, turned into the bytes DOS direct
// console input returns: one byte for a key with a character code, 00h and
// the scan code for a key without one. Pure, so every key is testable.
#pragma once
#include <cstdint>

namespace terminal_keys {

struct DosKey {
    uint8_t bytes[3] = {};
    uint8_t length = 0;  // 0: the key has no DOS counterpart
};

// A character the terminal sent (a Unicode code point); alt when it came
// with an Escape prefix, as terminals send Alt+key.
DosKey translate_character(char32_t character, bool alt);

// A key the terminal library decoded from an escape sequence (a curses KEY_ code).
DosKey translate_key_code(int key_code);

}  // namespace terminal_keys
