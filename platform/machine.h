// Direct machine memory and I/O ports.
#pragma once
#include <stdint.h>

uint8_t memory_read_byte(uint16_t segment, uint16_t offset);
void memory_write_byte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t memory_read_word(uint16_t segment, uint16_t offset);
void memory_write_word(uint16_t segment, uint16_t offset, uint16_t value);
// One indivisible read-modify-write: byte := byte XOR mask.
void memory_toggle_bits(uint16_t segment, uint16_t offset, uint8_t mask);

uint8_t port_read(uint16_t port);
void port_write(uint16_t port, uint8_t value);
