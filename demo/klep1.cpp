// KLEP1.COM of the demo game: clears the screen, shows what QTV.DAT says while
// it runs (the launcher's mark is in it) and waits for a key before it returns.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint16_t standard_output = 1;
constexpr uint16_t dat_capacity = 512;
constexpr uint8_t padding = 0x1A;  // QTV.DAT is padded to whole records with it
constexpr uint16_t read_key = 0x0000;  // INT 16h: waits, takes the whole key

void show(const char* text) {
    uint16_t n = 0;
    while (text[n] != 0) ++n;
    write(standard_output, text, n);
}

// The file's lines, each behind a bar, CR LF kept as it is; the padding left out.
void show_dat(const uint8_t* bytes, uint16_t length) {
    static const char bar[] = "  | ";
    bool line_start = true;
    for (uint16_t i = 0; i < length; ++i) {
        if (bytes[i] == padding) continue;
        if (line_start && bytes[i] != '\n') show(bar), line_start = false;
        write(standard_output, bytes + i, 1);
        if (bytes[i] == '\n') line_start = true;
    }
    if (!line_start) show("\r\n");
}

}  // namespace

uint8_t tool_main() {
    static uint8_t dat[dat_capacity];
    static const char dat_name[] = "QTV.DAT";
    call(interrupt::video, colour_text_mode);
    show("KLEP1, the demo game, is running.\r\n\r\nQTV.DAT as the game sees it:\r\n");
    Registers& r = dos(0x3D00, 0, 0, near_offset(dat_name));
    if (carry(r)) {
        show("  (QTV.DAT cannot be opened)\r\n");
    } else {
        uint16_t handle = r.ax;
        Registers& read = dos(0x3F00, handle, dat_capacity, near_offset(dat));
        uint16_t length = carry(read) ? 0 : read.ax;
        close(handle);
        show_dat(dat, length);
    }
    show("\r\nPress any key to return to the launcher.");
    call(interrupt::keyboard, read_key);
    return 0;
}
