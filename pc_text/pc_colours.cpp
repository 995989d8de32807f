// The PC's text colours as ANSI numbers them.
#include "pc_text/pc_colours.h"

namespace {

// ANSI number of each PC base colour: black, blue, green, cyan, red, magenta, brown, light grey.
constexpr int ansi_of_pc_base[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int terminal_colour_of_pc(int pc_colour) {
    return ansi_of_pc_base[pc_colour & colour_base_bits] | (pc_colour & colour_bright_bit);
}
