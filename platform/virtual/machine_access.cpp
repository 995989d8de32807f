// Machine memory and I/O ports of the virtual PC.

#include "platform/machine.h"
#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

// Passes memory and port accesses on to the machine in use, which must be set before the first
// call. Bit toggles and port writes are recorded in the seam before they take effect; the plain
// memory calls add no record here.
uint8_t memory_read_byte(uint16_t segment, uint16_t offset) { return machine().read(segment, offset); }

void memory_write_byte(uint16_t segment, uint16_t offset, uint8_t value) { machine().write(segment, offset, value); }

uint16_t memory_read_word(uint16_t segment, uint16_t offset) { return machine().read_word(segment, offset); }

void memory_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    machine().write_word(segment, offset, value);
}

void memory_toggle_bits(uint16_t segment, uint16_t offset, uint8_t mask) {
    MachineState& m = machine();
    m.seam.record(Call::toggle_bits, {segment, offset, mask});
    // Bits outside the mask keep their value; toggling with the same mask again restores the byte.
    m.write(segment, offset, uint8_t(m.read(segment, offset) ^ mask));
}

uint8_t port_read(uint16_t port) { return video_port_read(machine(), port); }

void port_write(uint16_t port, uint8_t value) {
    MachineState& m = machine();
    m.seam.record(Call::port_write, {port, value});
    video_port_write(m, port, value);
}
