// The launcher as the virtual DOS loaded it.
#include "platform/program.h"

#include "launcher_image.h"
#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

namespace {
struct SavedStackReturn {};
int run_depth = 0;
}  // namespace

uint16_t program_psp_segment() { return machine().psp_segment; }
uint16_t program_image_paragraphs() { return launcher_image_paragraphs; }

uint8_t* program_memory(uint16_t offset) {
    return &machine().memory[MachineState::linear_of(machine().psp_segment, offset)];
}

FarAddress program_far_address(const void* pointer) {
    auto* p = static_cast<const uint8_t*>(pointer);
    return {uint16_t(p - program_memory(0)), machine().psp_segment};
}

// The jump back unwinds as an exception: host frames in between keep their destructors.
void program_run_saving_stack(void (*body)()) {
    ++run_depth;
    try {
        body();
    } catch (const SavedStackReturn&) {
    }
    --run_depth;
}

void program_return_to_saved_stack() {
    machine().seam.record(Call::return_to_saved_stack, {});
    throw SavedStackReturn{};
}

FarAddress program_break_handler_entry() { return MachineState::break_entry; }
FarAddress program_divide_handler_entry() { return MachineState::divide_entry; }
