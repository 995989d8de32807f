// Code page 437 in the terminal's own character set.
#include "host/character_set.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>

#include "host/terminfo_text.h"
#include "pc_text/cp437.h"

namespace terminal_display {

namespace {

constexpr uint8_t first_printable = 0x20, last_ascii = 0x7E, first_high_graphic = 0xA0;

// The nearest ASCII of 00h-1Fh and of 80h-FFh, one column each.
const char low_ascii[] = " oo*****#oo*****><|!PS-|^v><L-^v";
const char high_ascii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>.:#|++++++|+++++"
    "++++-++++++++=+++++++++++++#####aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(sizeof low_ascii == 0x20 + 1 && sizeof high_ascii == 0x80 + 1);
constexpr char house_ascii = '^';  // 7Fh

char nearest_ascii(uint8_t c) {
    if (c < first_printable) return low_ascii[c];
    if (c <= last_ascii) return char(c);
    if (c < 0x80) return house_ascii;
    return high_ascii[c - 0x80];
}

// The VT100 line-drawing letter (terminfo's acsc) that stands for a box,
// block or symbol character; 0 for none. Double and mixed lines are drawn single.
char line_drawing_letter(uint8_t c) {
    constexpr uint8_t first_box = 0xB0, last_box = 0xDB;
    static const char boxes[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl0";
    static_assert(sizeof boxes == last_box - first_box + 2);
    if (c >= first_box && c <= last_box) return boxes[c - first_box];
    switch (c) {
        case 0x04: return '`';  // diamond
        case 0x07:
        case 0xF9:
        case 0xFA: return '~';  // bullet
        case 0x18: return '-';  // arrow up
        case 0x19: return '.';  // arrow down
        case 0x1A: return '+';  // arrow right
        case 0x1B: return ',';  // arrow left
        case 0x9C: return '}';  // pound sign
        case 0xE3: return '{';  // pi
        case 0xF1: return 'g';  // plus-minus
        case 0xF2: return 'z';  // greater or equal
        case 0xF3: return 'y';  // less or equal
        case 0xF8: return 'f';  // degree
        default: return 0;
    }
}

// KOI8-R A0h-BFh; C0h-FFh are Cyrillic letters, none of them in code page 437.
constexpr char32_t koi8r_a0[32] = {
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, 0x2557, 0x2558, 0x2559,
    0x255A, 0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563,
    0x2564, 0x2565, 0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
};
// Where ISO 8859-15 differs from ISO 8859-1.
constexpr char32_t latin9_changed[] = {0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE};

bool safe_byte(unsigned b) {
    return (b >= first_printable && b <= last_ascii) || (b >= first_high_graphic && b <= 0xFF);
}

// The byte of code page 437 character c in the set, 0 when it has none
// outside the control ranges.
uint8_t byte_in_set(CharacterSet set, uint8_t c) {
    char32_t code = cp437_code_point(c);
    if (code >= first_printable && code <= last_ascii) return uint8_t(code);
    switch (set) {
        case CharacterSet::cp437: return c >= first_high_graphic ? c : 0;
        case CharacterSet::latin9:
            if (std::find(std::begin(latin9_changed), std::end(latin9_changed), code) != std::end(latin9_changed))
                return 0;
            [[fallthrough]];
        case CharacterSet::latin1: return code >= first_high_graphic && code <= 0xFF ? uint8_t(code) : 0;
        case CharacterSet::koi8r:
            for (unsigned i = 0; i < std::size(koi8r_a0); ++i)
                if (koi8r_a0[i] == code) return uint8_t(first_high_graphic + i);
            return 0;
        case CharacterSet::utf8:
        case CharacterSet::ascii: return 0;
    }
    return 0;
}

std::string normalised(const std::string& name) {
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_') n += char(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

// Whether the C library writes the character as the set's byte.
bool converts(char32_t character, uint8_t byte) {
    char out[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(out, wchar_t(character), &state) == 1 && uint8_t(out[0]) == byte;
}

}  // namespace

std::string requested_codeset() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string name = value;
        size_t dot = name.find('.');
        if (dot == std::string::npos) return {};
        return name.substr(dot + 1, name.find('@', dot) - dot - 1);
    }
    return {};
}

CharacterSet character_set_named(const std::string& codeset) {
    std::string n = normalised(codeset);
    if (n == "UTF8") return CharacterSet::utf8;
    if (n == "ISO88591" || n == "LATIN1") return CharacterSet::latin1;
    if (n == "ISO885915" || n == "LATIN9") return CharacterSet::latin9;
    if (n == "KOI8R") return CharacterSet::koi8r;
    if (n == "IBM437" || n == "CP437") return CharacterSet::cp437;
    return CharacterSet::ascii;
}

CharacterSet character_set_of_locale() {
    if (!std::setlocale(LC_CTYPE, "")) {
        // A UTF-8 locale that is not installed still says the terminal takes UTF-8.
        if (character_set_named(requested_codeset()) == CharacterSet::utf8 && std::setlocale(LC_CTYPE, "C.UTF-8"))
            return CharacterSet::utf8;
        return CharacterSet::ascii;
    }
    const char* codeset = nl_langinfo(CODESET);
    CharacterSet set = character_set_named(codeset ? codeset : "");
    constexpr uint8_t e_acute = 0xE9, koi8r_double_line = 0xA0, cp437_light_shade = 0xB0;
    switch (set) {
        case CharacterSet::latin1:
        case CharacterSet::latin9: return converts(U'é', e_acute) ? set : CharacterSet::ascii;
        case CharacterSet::koi8r: return converts(U'═', koi8r_double_line) ? set : CharacterSet::ascii;
        case CharacterSet::cp437: return converts(U'░', cp437_light_shade) ? set : CharacterSet::ascii;
        case CharacterSet::utf8:
        case CharacterSet::ascii: return set;
    }
    return set;
}

LineDrawing line_drawing_from_terminfo() {
    LineDrawing lines;
    lines.enter = padded_capability("smacs");
    lines.exit = padded_capability("rmacs");
    std::string pairs = terminfo_string("acsc");
    if (lines.enter.empty() || lines.exit.empty()) return lines;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto letter = static_cast<unsigned char>(pairs[i]), byte = static_cast<unsigned char>(pairs[i + 1]);
        if (letter < lines.byte_of.size() && safe_byte(byte)) lines.byte_of[letter] = byte;
    }
    return lines;
}

CellForm cell_form(CharacterSet set, const LineDrawing& lines, uint8_t character) {
    CellForm form;
    if (set == CharacterSet::utf8) {
        form.code_point = cp437_code_point(character);
        return form;
    }
    if (uint8_t byte = byte_in_set(set, character)) {
        form.byte = byte;
        form.code_point = cp437_code_point(character);
        return form;
    }
    char letter = line_drawing_letter(character);
    if (letter && lines.byte_of[uint8_t(letter)]) {
        form.kind = CellForm::line_drawing;
        form.byte = uint8_t(letter);
        return form;
    }
    form.byte = uint8_t(nearest_ascii(character));
    form.code_point = form.byte;
    return form;
}

}  // namespace terminal_display
