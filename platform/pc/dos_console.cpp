// INT 21h console input.
#include "platform/dos_console.h"

#include "platform/machine.h"
#include "platform/pc/registers.h"
#include "platform/pc_addresses.h"

namespace {
constexpr uint8_t direct_console_io = 0x06;
constexpr uint8_t direct_input_request = 0xFF;  // DL: read, not write
constexpr uint8_t read_no_echo = 0x07;
constexpr uint16_t release_time_slice = 0x1680;  // INT 2Fh; AL = 0 where a multitasker took it

// Until the next interrupt: a multitasker gets the slice back, else the CPU
// halts until the keyboard or the clock wakes it. A DOS that never set the
// multiplex vector (segment 0) is not called through it.
void idle() {
    if (memory_read_word(vector_table_segment, vector_segment_word(interrupt::multiplex)) != 0 &&
        call(interrupt::multiplex, release_time_slice).al == 0)
        return;
    asm volatile("sti\n\thlt" ::: "memory");
}
}  // namespace

DirectInput dos_direct_console_input() {
    Registers& r = call(interrupt::dos, high(direct_console_io), 0, 0, direct_input_request);
    DirectInput input{(r.flags & zero_flag) == 0, r.al};
    if (!input.available) idle();
    return input;
}

uint8_t dos_read_key_no_echo() { return call(interrupt::dos, high(read_no_echo)).al; }
