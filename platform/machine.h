// Direct machine memory and I/O ports: any segment, any port, as the CPU sees them.
//
// None can fail. Where nothing answers, a read gives FFh (the bus floats) and
// a write is lost; ROM keeps its bytes. The core relies on both when it
// probes the adapters' memory and ports.
#pragma once
#include <stdint.h>

uint8_t memory_read_byte(uint16_t segment, uint16_t offset);
void memory_write_byte(uint16_t segment, uint16_t offset, uint8_t value);
// Low byte first, the high byte at offset + 1.
uint16_t memory_read_word(uint16_t segment, uint16_t offset);
void memory_write_word(uint16_t segment, uint16_t offset, uint16_t value);
// One indivisible read-modify-write: byte := byte XOR mask. An interrupt
// handler that changes the byte meanwhile (the keyboard's shift state) loses nothing.
void memory_toggle_bits(uint16_t segment, uint16_t offset, uint8_t mask);

uint8_t port_read(uint16_t port);
void port_write(uint16_t port, uint8_t value);
