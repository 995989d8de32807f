// KLEP1.COM of the demo game: clears the screen, shows what QTV.DAT says while
// it runs (the launcher's mark is in it) and how often it has been started
// here (KLEP1.CNT, a file a game writes, as a saved game would be), and waits
// for a key before it returns.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint16_t standard_output = 1;
constexpr uint16_t dat_capacity = 512;
constexpr uint8_t padding = 0x1A;      // QTV.DAT is padded to whole records with it
constexpr uint16_t read_key = 0x0000;  // INT 16h: waits, takes the whole key
constexpr uint16_t count_digits = 5;   // 65,535 starts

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

// count in decimal at out, which has room for count_digits; its length.
uint16_t decimal(uint16_t count, char* out) {
    char reversed[count_digits];
    uint16_t n = 0;
    do {
        reversed[n++] = char('0' + count % 10);
        count = uint16_t(count / 10);
    } while (count != 0);
    for (uint16_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

// The count in KLEP1.CNT (decimal; 0 when the file is missing), one more
// written back: the new count, or 0 when it cannot be written.
uint16_t count_start() {
    static const char count_name[] = "KLEP1.CNT";
    static char digits[count_digits + 2];
    uint16_t count = 0;
    Registers& r = dos(0x3D00, 0, 0, near_offset(count_name));
    if (!carry(r)) {
        uint16_t handle = r.ax;
        Registers& read = dos(0x3F00, handle, count_digits, near_offset(digits));
        uint16_t length = carry(read) ? 0 : read.ax;
        close(handle);
        for (uint16_t i = 0; i < length && digits[i] >= '0' && digits[i] <= '9'; ++i) {
            count = uint16_t(count * 10 + (digits[i] - '0'));
        }
    }
    if (count == 0xFFFF) return count;
    ++count;
    uint16_t n = decimal(count, digits);
    digits[n] = '\r';
    digits[n + 1] = '\n';
    Registers& created = dos(0x3C00, 0, 0, near_offset(count_name));
    if (carry(created)) return 0;
    uint16_t handle = created.ax;
    Registers& written = dos(0x4000, handle, uint16_t(n + 2), near_offset(digits));
    bool whole = !carry(written) && written.ax == n + 2;
    close(handle);
    return whole ? count : 0;
}

void show_count(uint16_t count) {
    if (count == 0) {
        show("\r\n(KLEP1.CNT, the count of starts, cannot be written)\r\n");
        return;
    }
    static char number[count_digits + 1];
    number[decimal(count, number)] = 0;
    show("\r\nStarted ");
    show(number);
    show(count == 1 ? " time" : " times");
    show(" in this game directory (KLEP1.CNT keeps the count).\r\n");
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
    show_count(count_start());
    show("\r\nPress any key to return to the launcher.");
    call(interrupt::keyboard, read_key);
    return 0;
}
