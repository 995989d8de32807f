// The 8x16 glyphs of the 256 code page 437 characters, taken from Debian's
// console fonts (console-setup-linux) through their Unicode tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace screen_file {

constexpr int glyph_width = 8;
constexpr int glyph_height = 16;

struct Glyph {
    std::array<uint8_t, glyph_height> rows{};  // bit 7 the leftmost pixel
};

struct VgaFont {
    std::array<Glyph, 256> glyphs;
};

// The main font: Uni2-VGA16. It lacks some characters (the faces, the half
// blocks) and shows others with another character's glyph (every double box
// line as a single one, the triangles as arrows); those come from
// FullGreek-VGA16 of the same package.
constexpr const char* main_font_path = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
constexpr const char* second_font_path = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";

// False with a message naming the font file when it cannot be read, or when
// a character is in neither font.
bool load_vga_font(VgaFont& font, std::string& message);

}  // namespace screen_file
