// Code page 437 in a terminal whose character set is not UTF-8: each
// character in the set where it has a form, box and block characters in the
// terminal's line-drawing set, the rest as the nearest ASCII; never a byte
// 80h-9Fh, which such terminals take as C1 controls.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace terminal_display {

enum class CharacterSet : uint8_t { utf8, latin1, latin9, koi8r, cp437, ascii };

// The set of a codeset name as nl_langinfo(CODESET) gives it; ascii for any
// other set, whose forms qtv does not know.
CharacterSet character_set_named(const std::string& codeset);

// The codeset a locale name asks for ("en_US.UTF-8" asks for UTF-8), as the
// environment names it for LC_CTYPE; read, not loaded.
std::string requested_codeset();

// LC_CTYPE taken from the environment, and its set; ascii when the C
// library cannot write the set's characters (its conversion is missing).
CharacterSet character_set_of_locale();

// The terminal's line-drawing set: the VT100 letters of acsc, each with the
// byte the terminal draws it with, between enter (smacs) and exit (rmacs).
struct LineDrawing {
    std::string enter, exit;
    std::array<uint8_t, 128> byte_of{};  // by VT100 letter; 0 where the terminal has none
};
// From the terminfo entry set up last (padded as sent).
LineDrawing line_drawing_from_terminfo();

// How one code page 437 character is written in a set other than UTF-8.
struct CellForm {
    enum Kind : uint8_t { text, line_drawing };
    Kind kind = text;
    uint8_t byte = ' ';         // text: the byte in the set; line_drawing: the VT100 letter
    char32_t code_point = ' ';  // text: the character that byte stands for
};
CellForm cell_form(CharacterSet set, const LineDrawing& lines, uint8_t character);

// What a page's text is written in: UTF-8, or a set with the terminal's line drawing.
struct TextForm {
    CharacterSet set = CharacterSet::utf8;
    LineDrawing lines;  // none: box characters as ASCII
};

}  // namespace terminal_display
