// How a text cell of the virtual PC looks in a terminal: its colours.
#include "host/cell_style.h"

#include "platform/pc_addresses.h"

namespace terminal_display {

namespace {

// The monochrome display reads the same bits as its own: a normal or bright
// foreground, underlined in 1, reverse on a light grey background.
constexpr uint8_t monochrome_underline_foreground = 0x01;
constexpr uint8_t monochrome_reverse_background = 0x07;

constexpr int black = 0;
constexpr int light_grey = 7;
constexpr int bright_white = 15;

}  // namespace

CellStyle colour_cell_style(uint8_t attribute) {
    CellStyle s;
    s.foreground = terminal_colour_of_pc(attribute & attribute_foreground_bits);
    s.background = terminal_colour_of_pc((attribute & attribute_background_bits) >> attribute_background_shift);
    s.blink = attribute & attribute_blink_bit;
    return s;
}

CellStyle monochrome_cell_style(uint8_t attribute) {
    uint8_t foreground = attribute & colour_base_bits;
    uint8_t background = (attribute & attribute_background_bits) >> attribute_background_shift;
    bool bright = attribute & colour_bright_bit;
    CellStyle s;
    s.blink = attribute & attribute_blink_bit;
    if (foreground == 0 && background == 0) {
        s.hidden = true;
        s.blink = false;
        s.foreground = black;
        s.background = black;
        return s;
    }
    if (foreground == 0 && background == monochrome_reverse_background) {
        s.foreground = black;
        s.background = light_grey;
        return s;
    }
    s.foreground = bright ? bright_white : light_grey;
    s.background = black;
    s.underline = foreground == monochrome_underline_foreground;
    return s;
}

CellStyle cell_style(uint8_t video_mode, uint8_t attribute) {
    return video_mode == mono_text_mode ? monochrome_cell_style(attribute) : colour_cell_style(attribute);
}

}  // namespace terminal_display
