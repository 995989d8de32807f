// A game that reads the INT 33h mouse and shows what it gets on row 0, over
// and over until a key: the driver's buttons, the position, the buttons
// held, the presses of the left and right buttons and the motion counted in
// mickeys since the start.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint8_t mouse_interrupt = 0x33;
constexpr uint16_t mouse_reset = 0x0000;
constexpr uint16_t mouse_show_cursor = 0x0001;
constexpr uint16_t mouse_position = 0x0003;
constexpr uint16_t mouse_presses = 0x0005;
constexpr uint16_t mouse_motion = 0x000B;
constexpr uint16_t key_waiting = 0x0100;  // INT 16h: ZF set when none
constexpr uint16_t read_key = 0x0000;
constexpr uint8_t text_attribute = 0x07;

uint8_t column;

void put(char c) {
    memory_write_word(colour_text_segment, uint16_t(column * 2), uint16_t(text_attribute << 8 | uint8_t(c)));
    ++column;
}
void put_text(const char* text) {
    while (*text) put(*text++);
}
void put_number(int32_t value) {
    if (value < 0) put('-'), value = -value;
    char digits[10];
    uint8_t n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(digits[--n]);
}

}  // namespace

uint8_t tool_main() {
    call(interrupt::video, colour_text_mode);
    Registers& reset = call(mouse_interrupt, mouse_reset);
    uint16_t buttons = reset.ax == 0xFFFF ? reset.bx : 0;
    call(mouse_interrupt, mouse_show_cursor);
    int32_t left_presses = 0;
    int32_t right_presses = 0;
    int32_t mickeys_x = 0;
    int32_t mickeys_y = 0;
    for (;;) {
        if ((call(interrupt::keyboard, key_waiting).flags & zero_flag) == 0) break;
        Registers& at = call(mouse_interrupt, mouse_position);
        uint16_t held = at.bx;
        uint16_t x = at.cx;
        uint16_t y = at.dx;
        left_presses += call(mouse_interrupt, mouse_presses, 0).bx;
        right_presses += call(mouse_interrupt, mouse_presses, 1).bx;
        Registers& moved = call(mouse_interrupt, mouse_motion);
        mickeys_x += int16_t(moved.cx);
        mickeys_y += int16_t(moved.dx);
        column = 0;
        put_text("MOUSE buttons=");
        put_number(buttons);
        put_text(" x=");
        put_number(x);
        put_text(" y=");
        put_number(y);
        put_text(" held=");
        put_number(held);
        put_text(" left=");
        put_number(left_presses);
        put_text(" right=");
        put_number(right_presses);
        put_text(" mx=");
        put_number(mickeys_x);
        put_text(" my=");
        put_number(mickeys_y);
        while (column < text_columns) put(' ');
    }
    call(interrupt::keyboard, read_key);
    return 0;
}
