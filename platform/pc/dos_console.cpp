// INT 21h console input.
#include "platform/dos_console.h"

#include "platform/pc/registers.h"

namespace {
constexpr uint8_t direct_console_io = 0x06;
constexpr uint8_t direct_input_request = 0xFF;  // DL: read, not write
constexpr uint8_t read_no_echo = 0x07;
}  // namespace

DirectInput dos_direct_console_input() {
    Registers& r = call(interrupt::dos, high(direct_console_io), 0, 0, direct_input_request);
    return {(r.flags & zero_flag) == 0, r.al};
}

uint8_t dos_read_key_no_echo() { return call(interrupt::dos, high(read_no_echo)).al; }
