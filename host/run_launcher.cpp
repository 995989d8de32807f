// The launcher run on a virtual PC: start-up, until DOS's terminate ends it.
#include "host/run_launcher.h"

#include "files/error_trap.h"
#include "lifecycle/handlers.h"
#include "lifecycle/start_up.h"
#include "memory/memory_areas.h"
#include "platform/program.h"

using namespace virtual_pc;

int run_launcher(Machine& m, const HostHooks& hooks) {
    HooksInPlace in_place(hooks);
    MachineInUse serving(m);
    m.break_entry_code = break_handler;
    m.write_environment_block();
    try {
        start_up();
    } catch (const ProgramTerminated& t) {
        return t.exit_code;
    }
    return -1;  // start_up never returns
}

RunOutcome run_outcome(const Machine& m) {
    DataArea data;
    uint16_t start = uint16_t(program_image_paragraphs() * paragraph);
    auto* bytes = reinterpret_cast<uint8_t*>(&data);
    m.read_program_memory(start, bytes, sizeof data);
    RunOutcome outcome;
    outcome.started = data.program.psp_segment != 0;
    outcome.display_code = data.variables.display_code_copy;
    outcome.error_code = data.error.code;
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
