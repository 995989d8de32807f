// The code page 437 characters' Unicode code points, one a line in code
// order, for the web page's reading of its screen (web/font.mjs).
#include <cstdio>

#include "pc_text/cp437.h"

int main() {
    for (int c = 0; c < 256; ++c) std::printf("%u\n", static_cast<unsigned>(cp437_code_point(static_cast<uint8_t>(c))));
    return 0;
}
