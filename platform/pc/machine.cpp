// Far memory through FS, and port I/O. FS is scratch: nothing else relies on it.
#include "platform/machine.h"

namespace {
inline uint32_t wide(uint16_t offset) { return offset; }  // EA registers need a clear upper half
}  // namespace

uint8_t memory_read_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(wide(offset)) : "memory");
    return value;
}

void memory_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "r"(wide(offset)), "q"(value) : "memory");
}

uint16_t memory_read_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(wide(offset)) : "memory");
    return value;
}

void memory_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "r"(wide(offset)), "r"(value) : "memory");
}

// One instruction: the keyboard interrupt cannot come between the read and the write.
void memory_toggle_bits(uint16_t segment, uint16_t offset, uint8_t mask) {
    asm volatile("movw %w0, %%fs\n\txorb %2, %%fs:(%1)" : : "r"(segment), "r"(wide(offset)), "q"(mask) : "memory");
}

uint8_t port_read(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "d"(port));
    return value;
}

void port_write(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "d"(port)); }
