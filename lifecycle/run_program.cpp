// Running the game through the command processor named by COMSPEC.
#include "lifecycle/run_program.h"

#include "console/machine_memory.h"
#include "console/text.h"
#include "lifecycle/program_state.h"
#include "platform/dos_process.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"

namespace {

constexpr uint16_t longest_name = 123;  // DOS takes 126 characters of tail

// The offset of the value of the entry that begins "COMSPEC=", or 0 when there is none.
uint16_t find_comspec(uint16_t environment) {
    static constexpr char key[] = "COMSPEC=";
    uint16_t at = 0;
    while (at < environment_limit && peek_byte(environment, at) != 0) {
        uint16_t i = 0;
        while (i < 8 && peek_byte(environment, static_cast<uint16_t>(at + i)) == static_cast<uint8_t>(key[i])) ++i;
        if (i == 8) return static_cast<uint16_t>(at + 8);
        while (at < environment_limit && peek_byte(environment, at) != 0) ++at;  // to the next entry
        ++at;
    }
    return 0;
}

}  // namespace

const uint8_t* build_command_tail(Text name) {
    uint8_t* tail = run_scratch().command_tail;
    uint8_t length = name[0];
    if (length == 0) {
        tail[0] = 0;
        tail[1] = carriage_return;
        return tail;
    }
    tail[0] = static_cast<uint8_t>(length + 3);
    tail[1] = '/';
    tail[2] = 'C';
    tail[3] = ' ';
    for (uint8_t i = 0; i < length; ++i) tail[4 + i] = name[1 + i];
    tail[4 + length] = carriage_return;
    return tail;
}

void run_program(Text name) {
    if (name[0] > longest_name) return;  // DOS could not take the tail
    RunScratch& run = run_scratch();
    const uint8_t* tail = build_command_tail(name);
    uint16_t environment = peek_word(program_state().psp_segment, psp_environment);
    uint16_t path = find_comspec(environment);
    if (path == 0) return;
    ExecParameterBlock& block = run.parameters;
    block.environment_segment = environment;
    block.command_tail = program_far_address(tail);
    run.fcb[0] = 0;  // the default drive
    block.first_fcb = program_far_address(run.fcb);
    block.second_fcb = block.first_fcb;
    dos_load_and_execute(FarAddress{path, environment}, program_far_address(&block));
}
