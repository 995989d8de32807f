// INT 21h AH=06h and AH=07h on the virtual PC.
#include "platform/dos_console.h"

#include "lifecycle/handlers.h"
#include "platform/virtual/machine.h"

using namespace virtual_pc;

[[noreturn]] void virtual_pc::dos_break(Machine& m) {
    m.log("INT 23h");
    uint32_t at = 0x23 * 4;
    FarAddress vector{uint16_t(m.memory[at] | m.memory[at + 1] << 8),
                      uint16_t(m.memory[at + 2] | m.memory[at + 3] << 8)};
    if (vector.segment == Machine::break_entry.segment && vector.offset == Machine::break_entry.offset)
        break_handler();
    throw ProgramTerminated{0};  // DOS's own break handling ends the program
}

// No key and no more input: DOS would wait for ever, so the run ends as on Ctrl-Break.
static void break_when_input_ended(Machine& m) {
    if (m.break_requested) dos_break(m);
    if (!m.keys.empty() || !m.input_ended) return;
    dos_break(m);
}

DirectInput dos_direct_console_input() {
    Machine& m = machine();
    m.log("INT 21h AH=06h DL=FFh");
    if (m.break_requested) dos_break(m);
    if (m.keys.empty() && m.refill_keys) m.refill_keys(true);
    if (m.keys.empty()) {
        break_when_input_ended(m);
        return {false, 0};
    }
    uint8_t key = m.keys.front();
    m.keys.pop_front();
    return {true, key};
}

uint8_t dos_read_key_no_echo() {
    Machine& m = machine();
    m.log("INT 21h AH=07h");
    if (m.break_requested) dos_break(m);
    while (m.keys.empty()) {
        if (m.refill_keys) m.refill_keys(true);
        if (m.keys.empty()) {
            m.input_ended = true;
            break_when_input_ended(m);
        }
    }
    uint8_t key = m.keys.front();
    m.keys.pop_front();
    return key;
}
