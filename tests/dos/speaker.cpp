// A game that sounds the PC speaker: a steady tone from the timer's channel 2
// until a key, then silence and back to its caller.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint16_t timer_channel_2 = 0x42;
constexpr uint16_t timer_control = 0x43;
constexpr uint8_t channel_2_square_wave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_gate_and_data = 0x03;
constexpr uint32_t timer_hertz = 1193182;
constexpr uint16_t tone_hertz = 440;
constexpr uint16_t read_key = 0x0000;
constexpr uint16_t standard_output = 1;

void show(const char* text) {
    uint16_t n = 0;
    while (text[n] != 0) ++n;
    write(standard_output, text, n);
}

}  // namespace

uint8_t tool_main() {
    call(interrupt::video, colour_text_mode);
    show("SPEAKER: the PC speaker sounds 440 Hz. Press any key to stop it.");
    constexpr uint16_t divisor = uint16_t(timer_hertz / tone_hertz);
    port_write(timer_control, channel_2_square_wave);
    port_write(timer_channel_2, uint8_t(divisor & 0xFF));
    port_write(timer_channel_2, uint8_t(divisor >> 8));
    port_write(speaker_port, uint8_t(port_read(speaker_port) | speaker_gate_and_data));
    call(interrupt::keyboard, read_key);
    port_write(speaker_port, uint8_t(port_read(speaker_port) & ~speaker_gate_and_data));
    return 0;
}
