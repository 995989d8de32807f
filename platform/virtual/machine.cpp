// The virtual PC's machine: its memory as the CPU sees it, the call log and the environment.
#include "platform/virtual/machine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace virtual_pc {

static Machine* current = nullptr;

Machine& machine() { return *current; }
void use_machine(Machine* m) { current = m; }

Machine::Machine(const MachineConfig& c) : config(c), memory_kb(c.memory_kb) {
    memory[linear_of(rom_segment, rom_model_offset)] = config.model;
    memory[linear_of(bios_data_segment, bda_memory_size)] = uint8_t(memory_kb);
    memory[linear_of(bios_data_segment, bda_memory_size) + 1] = uint8_t(memory_kb >> 8);
    if (config.numlock_on) memory[linear_of(bios_data_segment, bda_shift_state)] |= shift_numlock;
    apply_display_profile(*this, config.display);

    // DOS gave the launcher everything from its PSP to the top of memory.
    uint32_t top = uint32_t(memory_kb) * 64;
    block_paragraphs = uint16_t(top > launcher_psp_segment ? top - launcher_psp_segment : 0);
    // The PSP: INT 20h at offset 0, the environment segment at 2Ch.
    memory[linear_of(launcher_psp_segment, 0)] = 0xCD;
    memory[linear_of(launcher_psp_segment, 1)] = 0x20;
    write_word(launcher_psp_segment, psp_environment, environment_segment);

    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    execute = [this](const std::string& path, const std::vector<std::string>& args) {
        return fork_and_wait(path, args, environment);
    };
}

void Machine::logf(const char* format, ...) {
    if (!keep_log) return;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    calls.emplace_back(line);
}

uint8_t Machine::read(uint32_t linear) const {
    linear &= memory_size - 1;
    uint8_t value;
    if (video_memory_read(*this, linear, value)) return value;
    return memory[linear];
}

void Machine::write(uint32_t linear, uint8_t value) {
    linear &= memory_size - 1;
    if (video_memory_write(*this, linear, value)) return;
    if (linear >= 0xC0000) return;  // ROM
    memory[linear] = value;
}

uint16_t Machine::read_word(uint16_t segment, uint16_t offset) const {
    return uint16_t(read(segment, offset) | read(segment, uint16_t(offset + 1)) << 8);
}

void Machine::write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    write(segment, offset, uint8_t(value));
    write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

uint8_t Machine::cell_character(int row, int column) const {
    return read(visible_text_segment(*this), uint16_t((row * 80 + column) * 2));
}

uint8_t Machine::cell_attribute(int row, int column) const {
    return read(visible_text_segment(*this), uint16_t((row * 80 + column) * 2 + 1));
}

std::string Machine::row_text(int row) const {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(char(cell_character(row, c)));
    return s;
}

void Machine::write_environment_block() {
    uint32_t at = linear_of(environment_segment, 0);
    const uint32_t end = linear_of(launcher_psp_segment, 0) - 64;  // room for the program name
    for (auto& e : environment) {
        if (at + e.size() + 2 >= end) break;
        std::memcpy(&memory[at], e.data(), e.size());
        at += uint32_t(e.size());
        memory[at++] = 0;
    }
    memory[at++] = 0;
}

}  // namespace virtual_pc
