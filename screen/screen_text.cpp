// UTF-8 text, optionally with colour sequences, to a text page.
#include "screen/screen_text.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "console/text.h"
#include "pc_text/cp437.h"
#include "pc_text/pc_colours.h"

namespace screen_file {

namespace {

constexpr char32_t tab = 0x09;
constexpr int tab_width = 8;
const std::string byte_order_mark = "\xEF\xBB\xBF";
constexpr char32_t space = 0x20, no_break_space = 0xA0;

// One UTF-8 sequence at `at`; false for bytes that are not well-formed UTF-8.
bool next_code_point(const std::string& text, size_t& at, char32_t& code_point) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || at + length > text.size()) return false;
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    at += length;
    code_point = value;
    return true;
}

std::string code_point_name(char32_t code_point) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(code_point));
    return name;
}

// The attribute with its foreground and background colours swapped; intensity and blink stay.
uint8_t reversed(uint8_t attribute) {
    return uint8_t((attribute & ~(colour_base_bits | attribute_background_bits)) |
                   (attribute & colour_base_bits) << attribute_background_shift |
                   (attribute & attribute_background_bits) >> attribute_background_shift);
}

// The colour state an SGR sequence changes; false with a message for a
// sequence or parameter the page cannot show. The bright colours of
// 90-97 set the intensity bit; those of 100-107 the blink bit, which is the
// PC's bright background where blinking is off ("iCE colours").
bool apply_sgr(const std::string& parameters, uint8_t reset_attribute, uint8_t& attribute, bool& reverse,
               std::string& what) {
    size_t start = 0;
    while (true) {
        size_t end = parameters.find(';', start);
        std::string number = parameters.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int n = 0;
        for (char c : number) {
            if (c < '0' || c > '9' || n > 999) {
                what = "colour sequence ESC[" + parameters + "m is not a list of numbers";
                return false;
            }
            n = n * 10 + (c - '0');
        }
        auto foreground = [&](int colour) {
            attribute = uint8_t((attribute & ~colour_base_bits) | terminal_colour_of_pc(colour));
        };
        auto background = [&](int colour) {
            attribute = uint8_t((attribute & ~attribute_background_bits) | terminal_colour_of_pc(colour)
                                                                               << attribute_background_shift);
        };
        if (n == 0) {
            attribute = reset_attribute;
            reverse = false;
        } else if (n == 1) attribute |= colour_bright_bit;
        else if (n == 5) attribute |= attribute_blink_bit;
        else if (n == 22) attribute &= uint8_t(~colour_bright_bit);
        else if (n == 25) attribute &= uint8_t(~attribute_blink_bit);
        else if (n == 7) reverse = true;
        else if (n == 27) reverse = false;
        else if (n >= 30 && n <= 37) foreground(n - 30);
        else if (n == 39) attribute = uint8_t((attribute & ~colour_base_bits) | (reset_attribute & colour_base_bits));
        else if (n >= 40 && n <= 47) background(n - 40);
        else if (n == 49)
            attribute =
                uint8_t((attribute & ~attribute_background_bits) | (reset_attribute & attribute_background_bits));
        else if (n >= 90 && n <= 97) {
            foreground(n - 90);
            attribute |= colour_bright_bit;
        } else if (n >= 100 && n <= 107) {
            background(n - 100);
            attribute |= attribute_blink_bit;
        } else {
            what = "SGR parameter " + std::to_string(n) +
                   " is not a colour the page has (0, 1, 5, 7, 22, 25, 27, 30-37, 39, 40-47, 49, 90-97, 100-107)";
            return false;
        }
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

int cp437_of_code_point(char32_t code_point) {
    static const std::map<char32_t, uint8_t> table = [] {
        std::map<char32_t, uint8_t> t;
        for (int c = 255; c >= 1; --c) t[cp437_code_point(uint8_t(c))] = uint8_t(c);
        t[space] = ' ';  // 00h shows as a space too; the text means the space
        t[no_break_space] = 0xFF;
        return t;
    }();
    auto found = table.find(code_point);
    return found == table.end() ? -1 : found->second;
}

bool parse_attribute(const std::string& text, uint8_t& attribute) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    if (text.size() != 2 || !hex(text[0]) || !hex(text[1])) return false;
    attribute = uint8_t(std::stoul(text, nullptr, 16));
    return true;
}

bool page_from_text(const std::string& text, const TextOptions& options, ScreenPage& page, TextProblem& problem) {
    page.fill(options.attribute);
    uint8_t attribute = options.attribute;
    bool reverse = false;
    int line = 1;
    // A byte-order mark, as some editors write, is not text.
    size_t at = text.rfind(byte_order_mark, 0) == 0 ? byte_order_mark.size() : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (line > page_rows) {
            problem = {line, 1, "more than " + std::to_string(page_rows) + " lines"};
            return false;
        }
        int column = 1;
        size_t i = at;
        while (i < end) {
            auto fail = [&](const std::string& what) {
                problem = {line, column, what};
                return false;
            };
            char32_t c;
            if (!next_code_point(text, i, c)) return fail("bytes that are not UTF-8");
            if (c == carriage_return && i == end) break;  // a CR LF line end
            if (c == escape_byte && options.ansi) {
                if (i >= end || text[i] != '[') return fail("an escape sequence other than a colour one (ESC[...m)");
                size_t final = text.find_first_not_of("0123456789;", i + 1);
                if (final >= end || text[final] != 'm')
                    return fail("an escape sequence other than a colour one (ESC[...m)");
                std::string what;
                if (!apply_sgr(text.substr(i + 1, final - i - 1), options.attribute, attribute, reverse, what))
                    return fail(what);
                i = final + 1;
                continue;
            }
            // A tab moves to the next multiple of 8, as terminals do, over the cells as they are.
            if (c == tab) {
                column = std::min((column - 1) / tab_width * tab_width + tab_width, page_columns) + 1;
                continue;
            }
            if (c < space || c == 0x7F) {
                return fail("control character " + code_point_name(c) +
                            (c == escape_byte ? " (colour sequences need --ansi)" : ""));
            }
            int character = cp437_of_code_point(c);
            if (character < 0) return fail("character " + code_point_name(c) + " has no code page 437 form");
            if (column > page_columns) return fail("line longer than " + std::to_string(page_columns) + " characters");
            page.set(line - 1, column - 1, uint8_t(character), reverse ? reversed(attribute) : attribute);
            ++column;
        }
        at = end + 1;
        ++line;
    }
    return true;
}

}  // namespace screen_file
