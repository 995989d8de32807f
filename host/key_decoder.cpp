// The terminal's keys decoded once: the break and stop keys, UTF-8 and the
// escape sequences of a terminal in raw mode.
#include "host/key_decoder.h"

#include <ncursesw/curses.h>

#include "console/text.h"

namespace terminal_keys {

namespace {

constexpr char32_t ctrl_c = 0x03;
constexpr char32_t ctrl_backslash = 0x1C;
constexpr char32_t ctrl_z = 0x1A;
constexpr uint8_t csi_opener = '[';
constexpr uint8_t ss3_opener = 'O';

// xterm's modifier parameter, less one: a bit each.
constexpr int modifier_shift = 1, modifier_alt = 2, modifier_ctrl = 4;
// terminfo's function key groups of twelve (as key_translation reads them).
constexpr int keys_per_group = 12;

Typed a_key(const DosKey& dos) {
    Typed t;
    t.dos = dos;
    return t;
}

Typed of_kind(Typed::Kind kind) {
    Typed t;
    t.kind = kind;
    return t;
}

// The function key number as curses numbers it with xterm's terminfo: F13-F24
// with Shift, F25-F36 with Ctrl, F49-F60 with Alt.
int function_key(int number, int modifiers) {
    int group = ((modifiers & modifier_shift) ? 1 : 0) | ((modifiers & modifier_ctrl) ? 2 : 0) |
                ((modifiers & modifier_alt) ? 4 : 0);
    return KEY_F(number + group * keys_per_group);
}

// ESC [ parameters final: the key code, or 0 for a sequence of no key.
int csi_key(const std::string& parameters, uint8_t final_byte) {
    int numbers[2] = {0, 0};
    int count = 0;
    for (char c : parameters) {
        if (c == ';') {
            if (++count == 2) break;
        } else if (c >= '0' && c <= '9' && numbers[count] < 1000) {
            numbers[count] = numbers[count] * 10 + (c - '0');
        } else {
            return 0;  // private or sub-parameters: no key of ours
        }
    }
    int modifiers = numbers[1] > 1 ? numbers[1] - 1 : 0;
    bool shift = modifiers & modifier_shift;
    switch (final_byte) {
        case 'A': return shift ? KEY_SR : KEY_UP;
        case 'B': return shift ? KEY_SF : KEY_DOWN;
        case 'C': return shift ? KEY_SRIGHT : KEY_RIGHT;
        case 'D': return shift ? KEY_SLEFT : KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'Z': return KEY_BTAB;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return function_key(final_byte - 'P' + 1, modifiers);
        case '~': break;
        default: return 0;
    }
    switch (numbers[0]) {
        case 1:
        case 7: return KEY_HOME;
        case 2: return KEY_IC;
        case 3: return KEY_DC;
        case 4:
        case 8: return KEY_END;
        case 5: return KEY_PPAGE;
        case 6: return KEY_NPAGE;
        default: break;
    }
    // VT220 numbering: F1-F5 11-15, F6-F10 17-21, F11-F12 23-24.
    const int first[] = {11, 17, 23}, last[] = {15, 21, 24}, first_key[] = {1, 6, 11};
    for (int i = 0; i < 3; ++i)
        if (numbers[0] >= first[i] && numbers[0] <= last[i])
            return function_key(first_key[i] + numbers[0] - first[i], modifiers);
    return 0;
}

// ESC O final, as terminals send cursor and keypad keys in application mode.
int ss3_key(uint8_t final_byte) {
    switch (final_byte) {
        case 'A': return KEY_UP;
        case 'B': return KEY_DOWN;
        case 'C': return KEY_RIGHT;
        case 'D': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'M': return KEY_ENTER;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return KEY_F(final_byte - 'P' + 1);
        default: return 0;
    }
}

// The character at text[at], its length in used; used 0 when it is unfinished
// and more may come.
char32_t character_at(const std::string& text, size_t at, bool more_may_come, size_t& used) {
    uint8_t lead = uint8_t(text[at]);
    used = 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 1;
    if (length == 1) return lead;  // ASCII, or Latin-1
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t code_point = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) {
            if (more_may_come) used = 0;
            return lead;
        }
        uint8_t next = uint8_t(text[at + i]);
        if ((next & 0xC0) != 0x80) return lead;
        code_point = code_point << 6 | (next & 0x3F);
    }
    if (code_point < smallest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return lead;
    used = length;
    return code_point;
}

}  // namespace

Typed decode_character(char32_t c, bool alt) {
    if (c == ctrl_c || (!alt && c == ctrl_backslash)) return of_kind(Typed::pc_break);
    if (!alt && c == ctrl_z) return of_kind(Typed::stop);
    return a_key(translate_character(c, alt));
}

Typed decode_key_code(int key_code) { return a_key(translate_key_code(key_code)); }

void ByteDecoder::feed(const uint8_t* bytes, size_t count, std::vector<Typed>& out) {
    held_.append(reinterpret_cast<const char*>(bytes), count);
    decode(true, out);
}

void ByteDecoder::flush(std::vector<Typed>& out) { decode(false, out); }

void ByteDecoder::decode(bool more, std::vector<Typed>& out) {
    const std::string& s = held_;
    size_t at = 0;
    while (at < s.size()) {
        size_t used = 0;
        if (uint8_t(s[at]) != escape_byte) {
            char32_t c = character_at(s, at, more, used);
            if (used == 0) break;
            out.push_back(decode_character(c, false));
            at += used;
            continue;
        }
        if (at + 1 == s.size()) {
            if (more) break;
            out.push_back(decode_character(escape_byte, false));
            at += 1;
            continue;
        }
        uint8_t opener = uint8_t(s[at + 1]);
        if (opener == csi_opener || opener == ss3_opener) {
            // The sequence's end: the final byte, or npos while unfinished; a
            // malformed one is Alt and the opener, then what followed.
            size_t end = std::string::npos;
            bool malformed = false;
            size_t i = at + 2;
            if (opener == ss3_opener) {
                if (i < s.size()) {
                    uint8_t b = uint8_t(s[i]);
                    if (b >= 0x40 && b <= 0x7E) end = i;
                    else malformed = true;
                }
            } else if (i < s.size() && s[i] == '[') {
                // The Linux console's F1-F5: ESC [ [ A-E.
                if (i + 1 < s.size()) {
                    uint8_t letter = uint8_t(s[i + 1]);
                    if (letter >= 'A' && letter <= 'E') {
                        out.push_back(decode_key_code(KEY_F(letter - 'A' + 1)));
                        at = i + 2;
                        continue;
                    }
                    malformed = true;
                }
            } else {
                for (; i < s.size(); ++i) {
                    uint8_t b = uint8_t(s[i]);
                    if (b >= 0x40 && b <= 0x7E) {
                        end = i;
                        break;
                    }
                    if (b < 0x20 || b > 0x3F) {
                        malformed = true;
                        break;
                    }
                }
            }
            if (!malformed && end == std::string::npos && more) break;
            if (!malformed && end != std::string::npos) {
                uint8_t final_byte = uint8_t(s[end]);
                int code =
                    opener == ss3_opener ? ss3_key(final_byte) : csi_key(s.substr(at + 2, end - at - 2), final_byte);
                if (code != 0) out.push_back(decode_key_code(code));
                at = end + 1;
                continue;
            }
            out.push_back(decode_character(opener, true));
            at += 2;
            continue;
        }
        char32_t c = character_at(s, at + 1, more, used);
        if (used == 0) break;
        out.push_back(decode_character(c, true));
        at += 1 + used;
    }
    held_.erase(0, at);
}

}  // namespace terminal_keys
