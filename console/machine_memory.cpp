// Peeks and pokes of the PC's memory, through the platform.
#include "console/machine_memory.h"

#include "platform/machine.h"

// Hands each peek, poke and bit flip to the platform's memory routine and keeps no state of its
// own.
uint16_t peek_byte(uint16_t segment, uint16_t offset) { return memory_read_byte(segment, offset); }

uint16_t peek_word(uint16_t segment, uint16_t offset) { return memory_read_word(segment, offset); }

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) { memory_write_word(segment, offset, value); }

void flip_byte_bits(uint16_t segment, uint16_t offset, uint8_t mask) { memory_toggle_bits(segment, offset, mask); }
