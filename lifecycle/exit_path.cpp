// Ending the run (files closed, back to the saved stack) and the exit to DOS.
#include "lifecycle/exit_path.h"

#include "files/error_trap.h"
#include "files/file_table.h"
#include "lifecycle/program_state.h"
#include "platform/dos_process.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"

namespace {
constexpr uint16_t largest_request = 0xFFFF;
}  // namespace

void end_program() {
    ignore_errors();
    close_all_files();
    exit_path();
}

void exit_path() { program_return_to_saved_stack(); }

void finish_exit() {
    ProgramState& program = program_state();
    dos_set_vector(divide_error_vector, program.saved_divide_vector);
    ResizeResult probe = dos_resize_block(program.psp_segment, largest_request);
    dos_resize_block(program.psp_segment, probe.largest);
    dos_terminate();
}
