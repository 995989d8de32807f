// INT 21h AH=06h and AH=07h on the virtual PC.
#include "platform/dos_console.h"

#include "platform/pc_addresses.h"
#include "platform/virtual/host_hooks.h"
#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

[[noreturn]] void virtual_pc::dos_break(MachineState& m) {
    m.seam.record(Call::dos_break, {});
    FarAddress vector{m.read_word(vector_table_segment, vector_offset_word(break_vector)),
                      m.read_word(vector_table_segment, vector_segment_word(break_vector))};
    if (vector.segment == MachineState::break_entry.segment && vector.offset == MachineState::break_entry.offset &&
        m.break_entry_code)
        m.break_entry_code();
    throw ProgramTerminated{0};  // DOS's own break handling ends the program
}

DirectInput dos_direct_console_input() {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::direct_console_input, {});
    if (m.break_requested) dos_break(m);
    const HostHooks& hooks = host_hooks();
    if (m.keys.empty() && hooks.refill_keys) hooks.refill_keys(true);
    if (m.break_requested) dos_break(m);
    if (m.keys.empty()) {
        // No key and no more to come: DOS would wait for ever, so the run ends as on Ctrl-Break.
        if (m.input_ended) dos_break(m);
        return {false, 0};
    }
    uint8_t key = m.keys.front();
    m.keys.pop_front();
    m.seam.returned(call, 0x100u | key);
    return {true, key};
}

uint8_t dos_read_key_no_echo() {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::read_key_no_echo, {});
    const HostHooks& hooks = host_hooks();
    while (m.keys.empty()) {
        if (m.break_requested || m.input_ended || !hooks.refill_keys) dos_break(m);
        hooks.refill_keys(true);  // may come back without a key, after a signal
    }
    if (m.break_requested) dos_break(m);
    uint8_t key = m.keys.front();
    m.keys.pop_front();
    m.seam.returned(call, key);
    return key;
}
