// Control characters and stray bytes as C escapes, one UTF-8 character at a time.
#include "host/escaped_text.h"

#include <cstdint>
#include <cstdio>

#include "host/character_set.h"

namespace {

void add_octal(std::string& out, uint8_t byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\%03o", byte);
    out += text;
}

// The length of the well-formed UTF-8 character at text[at], or 0.
size_t character_length(const std::string& text, size_t at) {
    uint8_t first = uint8_t(text[at]);
    size_t length = first < 0x80             ? 1
                    : (first & 0xE0) == 0xC0 ? 2
                    : (first & 0xF0) == 0xE0 ? 3
                    : (first & 0xF8) == 0xF0 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size()) return 0;
    uint32_t code = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        uint8_t next = uint8_t(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond Unicode are not characters.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    // C1 controls (U+0080 to U+009F) act on a terminal as ESC sequences do.
    if (code >= 0x80 && code <= 0x9F) return 0;
    return length;
}

}  // namespace

// As the terminal front-end takes it: the set the environment's locale name asks for.
bool locale_is_utf8() {
    using namespace terminal_display;
    return character_set_named(requested_codeset()) == CharacterSet::utf8;
}

std::string escaped(const std::string& text, bool utf8) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        uint8_t byte = uint8_t(text[at]);
        const char* named = nullptr;
        switch (byte) {
            case '\a': named = "\\a"; break;
            case '\b': named = "\\b"; break;
            case '\f': named = "\\f"; break;
            case '\n': named = "\\n"; break;
            case '\r': named = "\\r"; break;
            case '\t': named = "\\t"; break;
            case '\v': named = "\\v"; break;
            case '\\': named = "\\\\"; break;
        }
        if (named) {
            out += named;
            ++at;
            continue;
        }
        size_t length = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8) ? 0 : character_length(text, at);
        if (length == 0) {
            // C1 controls stay escaped byte by byte, as a stray byte is.
            add_octal(out, byte);
            ++at;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}
