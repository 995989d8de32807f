// DOS vectors, memory block, load-and-execute and terminate, INT 21h.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"
#include "platform/dos_files.h"

struct ResizeResult {
    bool carry;
    uint16_t largest;  // BX on failure: the largest size possible
};

struct __attribute__((packed)) ExecParameterBlock {
    uint16_t environment_segment;
    FarAddress command_tail;
    FarAddress first_fcb;
    FarAddress second_fcb;
};
static_assert(sizeof(ExecParameterBlock) == 14, "DOS reads 14 bytes");

FarAddress dos_get_vector(uint8_t number);                    // AH=35h: ES:BX
void dos_set_vector(uint8_t number, FarAddress handler);      // AH=25h: DS:DX
ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs);  // AH=4Ah
// AX=4B00h. Returns after the child has ended; the data segment and the
// stack are restored around the call.
DosResult dos_load_and_execute(FarAddress path, FarAddress parameter_block);
[[noreturn]] void dos_terminate();                            // AH=00h: exit code 0
