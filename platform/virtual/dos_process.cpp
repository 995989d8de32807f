// INT 21h vectors, memory block, load-and-execute and terminate on the virtual PC.
#include "platform/dos_process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_errors.h"
#include "platform/virtual/caught_signals.h"
#include "platform/virtual/host_hooks.h"
#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

// What a child that could not run its program ends with.
constexpr int exec_failed_code = 127;

FarAddress dos_get_vector(uint8_t number) {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::get_vector, {number});
    FarAddress vector{m.read_word(vector_table_segment, vector_offset_word(number)),
                      m.read_word(vector_table_segment, vector_segment_word(number))};
    m.seam.returned(call, uint32_t(vector.segment) << 16 | vector.offset);
    return vector;
}

void dos_set_vector(uint8_t number, FarAddress handler) {
    MachineState& m = machine();
    m.seam.record(Call::set_vector, {number, handler.segment, handler.offset});
    m.write_word(vector_table_segment, vector_offset_word(number), handler.offset);
    m.write_word(vector_table_segment, vector_segment_word(number), handler.segment);
}

ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::resize_block, {segment, paragraphs});
    uint32_t top = uint32_t(m.memory_kb) * 64;
    uint32_t largest = top > segment ? top - segment : 0;
    if (largest > 0xFFFF) largest = 0xFFFF;
    if (segment != m.block_segment || paragraphs > largest) {
        m.seam.returned(call, largest, true);
        return {true, uint16_t(largest)};
    }
    m.block_paragraphs = paragraphs;
    m.seam.returned(call, paragraphs);
    return {false, paragraphs};
}

namespace virtual_pc {

// The child runs as a host process with the virtual environment. Spawned,
// not forked: copying the launcher's page tables cost more than the rest.
int spawn_and_wait(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment, int directory) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (directory >= 0) posix_spawn_file_actions_addfchdir_np(&actions, directory);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &caught_signals::all());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // No process at all; else the program would not run, as a shell reports it.
    if (error == EAGAIN || error == ENOMEM) return -1;
    if (error != 0) return W_EXITCODE(exec_failed_code, 0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace virtual_pc

// A command processor splits its tail at spaces.
static std::vector<std::string> split_tail(const uint8_t* tail) {
    std::vector<std::string> args;
    std::string word;
    for (unsigned i = 1; i <= tail[0] && tail[i] != '\r'; ++i) {
        char c = char(tail[i]);
        if (c == ' ' || c == '\t') {
            if (!word.empty()) args.push_back(word), word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) args.push_back(word);
    return args;
}

DosResult dos_load_and_execute(FarAddress path, FarAddress parameter_block) {
    MachineState& m = machine();
    std::string program;
    for (uint16_t o = path.offset; m.read(path.segment, o) != 0 && program.size() < 128; ++o)
        program.push_back(char(m.read(path.segment, o)));
    uint8_t block[14];
    for (int i = 0; i < 14; ++i) block[i] = m.read(parameter_block.segment, uint16_t(parameter_block.offset + i));
    FarAddress tail{uint16_t(block[2] | block[3] << 8), uint16_t(block[4] | block[5] << 8)};
    uint8_t tail_bytes[129];
    for (int i = 0; i < 129; ++i) tail_bytes[i] = m.read(tail.segment, uint16_t(tail.offset + i));
    std::string tail_text(reinterpret_cast<char*>(tail_bytes + 1), std::min<size_t>(tail_bytes[0], 127));
    size_t call = m.seam.record(Call::load_and_execute,
                                {path.segment, path.offset, parameter_block.segment, parameter_block.offset},
                                {program, tail_text});
    if (program.empty()) {
        m.seam.returned(call, dos_error_file_not_found, true);
        return {true, dos_error_file_not_found};
    }
    const HostHooks& hooks = host_hooks();
    std::vector<std::string> args = split_tail(tail_bytes);
    if (hooks.child_hook) hooks.child_hook(true);
    m.last_child_status = hooks.execute ? hooks.execute(program, args)
                                        : spawn_and_wait(program, args, m.environment, m.files.directory());
    if (hooks.child_hook) hooks.child_hook(false);
    if (m.break_requested) dos_break(m);  // a break that came while the child ran
    if (m.last_child_status < 0) {        // no child could run
        m.seam.returned(call, dos_error_insufficient_memory, true);
        return {true, dos_error_insufficient_memory};
    }
    return {false, 0};
}

void dos_terminate() {
    MachineState& m = machine();
    m.seam.record(Call::terminate, {});
    throw ProgramTerminated{0};
}
