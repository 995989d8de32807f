// The text page drawn cell by cell as a VGA draws it.
#include "screen/vga_picture.h"

#include "pc_text/pc_colours.h"

namespace screen_file {

namespace {
constexpr uint8_t first_line_graphic = 0xC0, last_line_graphic = 0xDF;
constexpr int underline_row = 14;  // near the cell's foot, where the VGA's monochrome mode puts it
}  // namespace

const std::array<Rgb, 16> vga_palette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

CellLook colour_look(uint8_t attribute) {
    return {uint8_t(attribute & attribute_foreground_bits),
            uint8_t((attribute & attribute_background_bits) >> attribute_background_shift), false};
}

Picture render_page(const ScreenPage& page, const std::array<CellLook, page_cells>& looks, const VgaFont& font) {
    Picture picture;
    picture.pixels.resize(size_t(picture_width) * picture_height);
    for (int row = 0; row < page_rows; ++row)
        for (int column = 0; column < page_columns; ++column) {
            uint8_t character = page.character(row, column);
            const CellLook& look = looks[size_t(row * page_columns + column)];
            const Glyph& glyph = font.glyphs[character];
            bool joined = character >= first_line_graphic && character <= last_line_graphic;
            for (int y = 0; y < glyph_height; ++y) {
                bool underlined = look.underline && y == underline_row;
                uint8_t bits = underlined ? 0xFF : glyph.rows[y];
                uint8_t* out =
                    &picture.pixels[size_t(row * glyph_height + y) * picture_width + size_t(column * cell_width)];
                for (int x = 0; x < glyph_width; ++x) out[x] = bits & (0x80 >> x) ? look.foreground : look.background;
                out[glyph_width] = underlined || (joined && (bits & 0x01)) ? look.foreground : look.background;
            }
        }
    return picture;
}

Picture render_colour_page(const ScreenPage& page, const VgaFont& font) {
    std::array<CellLook, page_cells> looks;
    for (int cell = 0; cell < page_cells; ++cell)
        looks[size_t(cell)] = colour_look(page.attribute(cell / page_columns, cell % page_columns));
    return render_page(page, looks, font);
}

}  // namespace screen_file
