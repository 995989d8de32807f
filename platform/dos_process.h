// DOS vectors, memory block, load-and-execute and terminate, INT 21h: what each call promises.
#pragma once
#include <stdint.h>
#include "platform/dos_files.h"
#include "platform/far_address.h"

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

// AH=35h: ES:BX, the vector as it is now. Cannot fail.
FarAddress dos_get_vector(uint8_t number);
// AH=25h: DS:DX. Takes effect at once; cannot fail.
void dos_set_vector(uint8_t number, FarAddress handler);

// AH=4Ah. Resizes the block at segment to paragraphs. On carry nothing
// changed and largest is the most the block can have: the exit path asks for
// FFFFh to learn it, then asks for exactly that, which succeeds.
ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs);

// AX=4B00h. Runs the program at path (zero-terminated) with the block's
// environment, tail and FCBs, and returns after the child has ended; the data
// segment and the stack are as they were. Carry when no child ran (02h the
// program is missing, 08h not enough memory); the core goes on either way.
// On the virtual PC a break that came while the child ran is taken on return.
DosResult dos_load_and_execute(FarAddress path, FarAddress parameter_block);

// AH=00h: ends the program with exit code 0, the vectors 22h-24h restored by
// DOS. Never returns (the virtual PC unwinds to run_launcher).
[[noreturn]] void dos_terminate();
