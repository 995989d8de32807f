// A whole 80x25 text page as the colour text memory holds it: for each cell
// its code page 437 character, then its attribute.
#pragma once
#include <array>
#include <cstdint>

#include "platform/pc_addresses.h"

namespace screen_file {

constexpr int page_rows = text_rows;
constexpr int page_columns = text_columns;
constexpr int page_cells = page_rows * page_columns;
constexpr unsigned page_bytes = text_page_bytes;
constexpr uint8_t default_attribute = 0x07;

struct ScreenPage {
    std::array<uint8_t, page_bytes> bytes{};

    uint8_t character(int row, int column) const { return bytes[(row * page_columns + column) * 2]; }
    uint8_t attribute(int row, int column) const { return bytes[(row * page_columns + column) * 2 + 1]; }
    void set(int row, int column, uint8_t character, uint8_t attribute) {
        bytes[(row * page_columns + column) * 2] = character;
        bytes[(row * page_columns + column) * 2 + 1] = attribute;
    }
    // Every cell a space in the attribute.
    void fill(uint8_t attribute) {
        for (int cell = 0; cell < page_cells; ++cell) set(cell / page_columns, cell % page_columns, ' ', attribute);
    }
};

}  // namespace screen_file
