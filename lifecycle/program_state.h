// What start-up keeps: segments, the divide vector, the child's parameters.
#pragma once
#include <stdint.h>
#include "platform/dos_process.h"
#include "platform/far_address.h"

// What start-up keeps for the exit path and for running the child.
struct ProgramState {
    uint16_t psp_segment;
    uint16_t data_segment;
    FarAddress saved_divide_vector;
};

// The child's command tail, parameter block and placeholder FCB.
struct RunScratch {
    uint8_t command_tail[128];  // length, up to 126 characters, CR
    ExecParameterBlock parameters;
    uint8_t fcb[16];
};
