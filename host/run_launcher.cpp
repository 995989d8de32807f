// The launcher run on a virtual PC: start-up, until DOS's terminate ends it.
#include "host/run_launcher.h"

#include "files/error_trap.h"
#include "launcher/variables.h"
#include "lifecycle/handlers.h"
#include "lifecycle/start_up.h"
#include "platform/program.h"

using namespace virtual_pc;

int run_launcher(Machine& m, const HostHooks& hooks) {
    HooksInPlace in_place(hooks);
    return m.run_program(start_up, break_handler);
}

namespace {

// A part of the launcher's data area as the run left it.
template <class Part>
Part read_part(const Machine& m, uint16_t offset) {
    Part part;
    uint16_t start = uint16_t(program_image_paragraphs() * paragraph + offset);
    m.read_program_memory(start, reinterpret_cast<uint8_t*>(&part), sizeof part);
    return part;
}

}  // namespace

RunOutcome run_outcome(const Machine& m) {
    RunOutcome outcome;
    outcome.started = read_part<ProgramState>(m, program_state_offset).psp_segment != 0;
    outcome.display_code = read_part<LauncherVariables>(m, launcher_variables_offset).display_code_copy;
    outcome.error_code = read_part<ErrorState>(m, error_state_offset).code;
    if (outcome.error_code == error_none) return outcome;
    // A failed read or write is a fatal network error whatever DOS said.
    const FileAccount& account = m.file_account();
    for (auto r = account.refusals.rbegin(); r != account.refusals.rend(); ++r)
        if (outcome.error_code == error_fatal_network || error_code_of(r->dos_error) == outcome.error_code) {
            outcome.file = r->file;
            outcome.dos_error = r->dos_error;
            return outcome;
        }
    outcome.file = account.last_file_name;
    return outcome;
}
