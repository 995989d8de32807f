// What start-up keeps (the PSP, the divide vector) and the child's
// parameters: the lifecycle's parts of the data area, behind the console's.
#pragma once
#include <stdint.h>
#include "console/text_scratch.h"
#include "platform/dos_process.h"
#include "platform/far_address.h"

// What start-up keeps for the exit path and for running the child.
struct ProgramState {
    uint16_t psp_segment;
    FarAddress saved_divide_vector;
};

// The child's command tail, parameter block and placeholder FCB.
struct RunScratch {
    uint8_t command_tail[128];  // length, up to 126 characters, CR
    ExecParameterBlock parameters;
    uint8_t fcb[16];
};

constexpr uint16_t program_state_offset = part_after<TextScratch, ProgramState>(text_scratch_offset);
inline ProgramState& program_state() { return data_area_part<ProgramState>(program_state_offset); }
constexpr uint16_t run_scratch_offset = part_after<ProgramState, RunScratch>(program_state_offset);
inline RunScratch& run_scratch() { return data_area_part<RunScratch>(run_scratch_offset); }
