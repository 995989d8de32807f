// Console fonts read from their PSF files, and the glyph chosen for each code page 437 character.
#include "screen/console_font.h"

#include <map>
#include <vector>
#include <zlib.h>

#include "pc_text/cp437.h"

namespace screen_file {

namespace {

// PSF version 1: a 4-byte header, the glyphs, then the Unicode table.
constexpr uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr uint8_t psf1_512_glyphs = 0x01, psf1_has_table = 0x02;
constexpr uint16_t table_sequence = 0xFFFE, table_end = 0xFFFF;

struct ConsoleFont {
    std::vector<Glyph> glyphs;
    std::map<char32_t, unsigned> own;       // the first code point listed for a glyph: the glyph's own character
    std::map<char32_t, unsigned> stand_in;  // any code point listed for a glyph
};

bool read_gzip(const char* path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[16384];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    bool ok = n == 0;
    gzclose(file);
    return ok;
}

bool load_console_font(const char* path, ConsoleFont& font, std::string& message) {
    std::vector<uint8_t> bytes;
    if (!read_gzip(path, bytes)) {
        message = std::string("cannot read the console font ") + path + " (Debian package console-setup-linux)";
        return false;
    }
    if (bytes.size() < 4 || bytes[0] != psf1_magic[0] || bytes[1] != psf1_magic[1] || bytes[3] != glyph_height ||
        !(bytes[2] & psf1_has_table)) {
        message = std::string(path) + " is not an 8x16 PSF font with a Unicode table";
        return false;
    }
    unsigned count = bytes[2] & psf1_512_glyphs ? 512 : 256;
    size_t at = 4 + size_t(count) * glyph_height;
    if (bytes.size() < at) {
        message = std::string(path) + " is cut short";
        return false;
    }
    font.glyphs.resize(count);
    for (unsigned g = 0; g < count; ++g)
        for (int row = 0; row < glyph_height; ++row) font.glyphs[g].rows[row] = bytes[4 + g * glyph_height + row];
    // Per glyph: its code points, then sequences after FFFEh (not used here), then FFFFh.
    unsigned glyph = 0;
    bool first = true, in_sequence = false;
    for (; glyph < count && at + 1 < bytes.size(); at += 2) {
        uint16_t value = uint16_t(bytes[at] | bytes[at + 1] << 8);
        if (value == table_end) {
            ++glyph;
            first = true;
            in_sequence = false;
        } else if (value == table_sequence) {
            in_sequence = true;
        } else if (!in_sequence) {
            if (first) font.own.emplace(value, glyph);
            font.stand_in.emplace(value, glyph);
            first = false;
        }
    }
    return true;
}

// Code page 437 characters that neither font has under their own code point,
// and the form both fonts draw for them.
char32_t near_form(char32_t code_point) {
    constexpr char32_t right_pointer = 0x25BA, left_pointer = 0x25C4;
    constexpr char32_t right_triangle = 0x25B6, left_triangle = 0x25C0;
    if (code_point == right_pointer) return right_triangle;
    if (code_point == left_pointer) return left_triangle;
    return 0;
}

const Glyph* find_glyph(const ConsoleFont& main, const ConsoleFont& second, char32_t code_point) {
    for (char32_t wanted : {code_point, near_form(code_point)}) {
        if (!wanted) continue;
        if (auto g = main.own.find(wanted); g != main.own.end()) return &main.glyphs[g->second];
        if (auto g = second.stand_in.find(wanted); g != second.stand_in.end()) return &second.glyphs[g->second];
        if (auto g = main.stand_in.find(wanted); g != main.stand_in.end()) return &main.glyphs[g->second];
    }
    return nullptr;
}

}  // namespace

bool load_vga_font(VgaFont& font, std::string& message) {
    ConsoleFont main, second;
    if (!load_console_font(main_font_path, main, message) || !load_console_font(second_font_path, second, message))
        return false;
    for (int c = 0; c < 256; ++c) {
        const Glyph* glyph = find_glyph(main, second, cp437_code_point(uint8_t(c)));
        if (!glyph) {
            message = "no glyph for code page 437 character " + std::to_string(c) + " in " + main_font_path + " or " +
                      second_font_path;
            return false;
        }
        font.glyphs[c] = *glyph;
    }
    return true;
}

}  // namespace screen_file
