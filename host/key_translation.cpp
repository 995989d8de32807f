// Terminal keys turned into the bytes DOS direct console input gives.
#include "host/key_translation.h"

#include <array>
#include <map>
#include <ncursesw/curses.h>

#include "console/text.h"
#include "host/cell_style.h"

namespace terminal_keys {

namespace {

constexpr char32_t ctrl_at = 0x00;
constexpr char32_t backspace = 0x08;
constexpr char32_t delete_character = 0x7F;  // what most terminals send for Backspace
constexpr char32_t last_ascii = 0x7E;
constexpr uint8_t extended_prefix = 0x00;

// Scan codes of the PC keyboard as INT 16h reports them for keys without a character.
namespace scan {
constexpr uint8_t ctrl_2 = 0x03;  // Ctrl+@
constexpr uint8_t alt_backspace = 0x0E;
constexpr uint8_t shift_tab = 0x0F;
constexpr uint8_t alt_enter = 0x1C;
constexpr uint8_t f1 = 0x3B;  // F1-F10: 3Bh-44h
constexpr uint8_t home = 0x47;
constexpr uint8_t up = 0x48;
constexpr uint8_t page_up = 0x49;
constexpr uint8_t left = 0x4B;
constexpr uint8_t right = 0x4D;
constexpr uint8_t end = 0x4F;
constexpr uint8_t down = 0x50;
constexpr uint8_t page_down = 0x51;
constexpr uint8_t insert = 0x52;
constexpr uint8_t del = 0x53;
constexpr uint8_t shift_f1 = 0x54;  // Shift+F1-F10: 54h-5Dh
constexpr uint8_t ctrl_f1 = 0x5E;   // Ctrl+F1-F10: 5Eh-67h
constexpr uint8_t alt_f1 = 0x68;    // Alt+F1-F10: 68h-71h
constexpr uint8_t alt_1 = 0x78;     // Alt+1-9, Alt+0: 78h-81h
constexpr uint8_t alt_minus = 0x82;
constexpr uint8_t alt_equals = 0x83;
constexpr uint8_t f11 = 0x85, f12 = 0x86;
constexpr uint8_t shift_f11 = 0x87, shift_f12 = 0x88;
constexpr uint8_t ctrl_f11 = 0x89, ctrl_f12 = 0x8A;
constexpr uint8_t alt_f11 = 0x8B, alt_f12 = 0x8C;
}  // namespace scan

// Alt+letter: the scan code of the letter's key.
constexpr uint8_t alt_letter_scan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};

constexpr int function_keys_per_group = 10;
// xterm-style terminfo numbers modified function keys in groups of twelve:
// F13-F24 with Shift, F25-F36 with Ctrl, F49-F60 with Alt.
constexpr int keys_per_terminfo_group = 12;
constexpr int shift_group = 1, ctrl_group = 2, alt_group = 4;

DosKey one(uint8_t byte) {
    DosKey k;
    k.bytes[0] = byte;
    k.length = 1;
    return k;
}

DosKey extended(uint8_t scan_code) {
    DosKey k;
    k.bytes[0] = extended_prefix;
    k.bytes[1] = scan_code;
    k.length = 2;
    return k;
}

// Unicode back to code page 437, for characters typed beyond ASCII.
uint8_t cp437_of(char32_t code_point, bool& found) {
    static const std::map<char32_t, uint8_t> table = [] {
        std::map<char32_t, uint8_t> t;
        constexpr int first_beyond_ascii = 0x80;
        constexpr int characters = 256;
        for (int c = first_beyond_ascii; c < characters; ++c) t.emplace(cp437_code_point(uint8_t(c)), uint8_t(c));
        return t;
    }();
    auto it = table.find(code_point);
    found = it != table.end();
    return found ? it->second : 0;
}

DosKey alt_character(char32_t c) {
    if (c >= 'a' && c <= 'z') return extended(alt_letter_scan[c - 'a']);
    if (c >= 'A' && c <= 'Z') return extended(alt_letter_scan[c - 'A']);
    if (c >= '1' && c <= '9') return extended(uint8_t(scan::alt_1 + (c - '1')));
    if (c == '0') return extended(uint8_t(scan::alt_1 + 9));
    if (c == '-') return extended(scan::alt_minus);
    if (c == '=') return extended(scan::alt_equals);
    if (c == delete_character || c == backspace) return extended(scan::alt_backspace);
    if (c == carriage_return) return extended(scan::alt_enter);
    // No Alt code of its own: Escape, then the key, as it was typed.
    DosKey plain = translate_character(c, false);
    if (plain.length == 0) return one(uint8_t(escape_byte));
    DosKey k;
    k.bytes[0] = uint8_t(escape_byte);
    for (int i = 0; i < plain.length; ++i) k.bytes[i + 1] = plain.bytes[i];
    k.length = uint8_t(plain.length + 1);
    return k;
}

uint8_t function_key_scan(int number, uint8_t first, uint8_t eleventh, uint8_t twelfth) {
    if (number <= function_keys_per_group) return uint8_t(first + number - 1);
    return number == function_keys_per_group + 1 ? eleventh : twelfth;
}

}  // namespace

DosKey translate_character(char32_t c, bool alt) {
    if (alt) return alt_character(c);
    if (c == ctrl_at) return extended(scan::ctrl_2);
    if (c == delete_character) return one(uint8_t(backspace));
    if (c <= last_ascii) return one(uint8_t(c));
    bool found = false;
    uint8_t byte = cp437_of(c, found);
    return found ? one(byte) : DosKey{};
}

DosKey translate_key_code(int key_code) {
    switch (key_code) {
        case KEY_UP:
        case KEY_SR: return extended(scan::up);
        case KEY_DOWN:
        case KEY_SF: return extended(scan::down);
        case KEY_LEFT:
        case KEY_SLEFT: return extended(scan::left);
        case KEY_RIGHT:
        case KEY_SRIGHT: return extended(scan::right);
        case KEY_HOME:
        case KEY_A1:
        case KEY_SHOME: return extended(scan::home);
        case KEY_END:
        case KEY_C1:
        case KEY_SEND: return extended(scan::end);
        case KEY_PPAGE:
        case KEY_A3:
        case KEY_SPREVIOUS: return extended(scan::page_up);
        case KEY_NPAGE:
        case KEY_C3:
        case KEY_SNEXT: return extended(scan::page_down);
        case KEY_IC:
        case KEY_SIC: return extended(scan::insert);
        case KEY_DC:
        case KEY_SDC: return extended(scan::del);
        case KEY_BTAB: return extended(scan::shift_tab);
        case KEY_ENTER: return one(uint8_t(carriage_return));
        case KEY_BACKSPACE: return one(uint8_t(backspace));
        default: break;
    }
    int f = key_code - KEY_F0;
    if (f < 1 || f > KEY_F(63) - KEY_F0) return {};
    int group = (f - 1) / keys_per_terminfo_group;
    int number = (f - 1) % keys_per_terminfo_group + 1;
    switch (group) {
        case 0: return extended(function_key_scan(number, scan::f1, scan::f11, scan::f12));
        case shift_group: return extended(function_key_scan(number, scan::shift_f1, scan::shift_f11, scan::shift_f12));
        case ctrl_group: return extended(function_key_scan(number, scan::ctrl_f1, scan::ctrl_f11, scan::ctrl_f12));
        case alt_group: return extended(function_key_scan(number, scan::alt_f1, scan::alt_f11, scan::alt_f12));
        default: return {};
    }
}

}  // namespace terminal_keys
