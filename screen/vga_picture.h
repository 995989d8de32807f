// The text page as a VGA draws it in 80x25 text: 9x16 cells, 720x400
// pixels, the 16 colours of the default text palette.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "screen/console_font.h"
#include "screen/screen_page.h"

namespace screen_file {

constexpr int cell_width = 9;
constexpr int picture_width = page_columns * cell_width;  // 720
constexpr int picture_height = page_rows * glyph_height;  // 400

struct Rgb {
    uint8_t red, green, blue;
};
// The VGA's default text palette, by PC colour number.
extern const std::array<Rgb, 16> vga_palette;

// How one cell is drawn: PC colour numbers, and an underline (monochrome text only).
struct CellLook {
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool underline = false;
};

// The colour text attribute, blinking cells in their visible phase: bit 7 is
// blink, so the background is one of the 8 dark colours.
CellLook colour_look(uint8_t attribute);

struct Picture {
    std::vector<uint8_t> pixels;  // a palette index per pixel, row by row
    uint8_t at(int x, int y) const { return pixels[size_t(y) * picture_width + size_t(x)]; }
};

// Each cell's glyph in its look; for C0h-DFh the ninth column repeats the
// eighth, as the VGA's line-graphics mode draws the box characters joined.
Picture render_page(const ScreenPage& page, const std::array<CellLook, page_cells>& looks, const VgaFont& font);
Picture render_colour_page(const ScreenPage& page, const VgaFont& font);

}  // namespace screen_file
