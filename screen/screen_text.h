// A text page from UTF-8 text: at most 25 lines of at most 80 characters,
// each with a code page 437 form, optionally coloured by ANSI SGR sequences.
#pragma once
#include <string>

#include "screen/screen_page.h"

namespace screen_file {

struct TextOptions {
    uint8_t attribute = default_attribute;  // of every cell no colour sequence changes
    bool ansi = false;                      // ESC [ ... m sequences set the colours
};

// Where the text cannot become a page: line and column counted from 1, the
// column in characters.
struct TextProblem {
    int line = 0;
    int column = 0;
    std::string what;
};

// False with the first problem; the page is then unspecified.
bool page_from_text(const std::string& text, const TextOptions& options, ScreenPage& page, TextProblem& problem);

// The code page 437 character shown as the code point, or -1 when there is none.
int cp437_of_code_point(char32_t code_point);

// An attribute written as two hex digits ("1F"); false for anything else.
bool parse_attribute(const std::string& text, uint8_t& attribute);

}  // namespace screen_file
