// Decoding the DIV or IDIV that raised a divide error, so that the handler
// can step over it. On a 286 and later the saved CS:IP names the faulting
// instruction itself, so returning there would fault again.
#pragma once
#include <stdint.h>

constexpr uint8_t longest_instruction = 15;

struct Division {
    uint8_t length;  // bytes to step over; 0 when the bytes are no DIV or IDIV
    uint8_t width;   // 1: AL, AH; 2: AX, DX; 4: EAX, EDX
};

// Decodes code[0..longest_instruction) as real-mode code (16-bit default
// operand and address size).
Division decode_division(const uint8_t* code);
