// Peeks of bytes and words anywhere in the PC's memory, and pokes of words.
#pragma once
#include <stdint.h>

uint16_t peek_byte(uint16_t segment, uint16_t offset);
uint16_t peek_word(uint16_t segment, uint16_t offset);
void poke_word(uint16_t segment, uint16_t offset, uint16_t value);
// One indivisible read-modify-write of a byte: byte XOR mask.
void flip_byte_bits(uint16_t segment, uint16_t offset, uint8_t mask);
