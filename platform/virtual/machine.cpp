// The virtual PC's machine: its memory as the CPU sees it and the environment.
#include "platform/virtual/machine_state.h"

#include <algorithm>
#include <cstring>

// Sets up a machine's memory with its BIOS data and PSP, then answers reads and writes: plain
// memory directly, higher addresses through the video adapters first. The services reach one
// current machine, which MachineInUse swaps for a scope. Before a run, write_environment_block
// fits the strings, has place_program move the PSP if they need its room, and copies them in.
extern char** environ;

namespace virtual_pc {

static MachineState* current = nullptr;

// Dereferences without a check, so a machine must be in use before any service is called.
MachineState& machine() { return *current; }
void use_machine(Machine* m) { current = m ? &state_of(*m) : nullptr; }

// Remembers the machine in use before, so scopes nest and must end in reverse order.
MachineInUse::MachineInUse(Machine& m) : before_(current) { current = &state_of(m); }
MachineInUse::~MachineInUse() { current = before_; }

MachineState& state_of(Machine& m) { return *m.state_; }
const MachineState& state_of(const Machine& m) { return *m.state_; }

// DOS gives the launcher everything from its PSP to the top of memory. The
// PSP: INT 20h at offset 0, the environment segment at 2Ch.
void MachineState::place_program(uint16_t segment) {
    // Clears the old PSP's bytes while psp_segment still names it; a moved PSP leaves no stale
    // copy behind.
    for (uint16_t offset : {uint16_t(0), uint16_t(1), psp_environment, uint16_t(psp_environment + 1)})
        memory[linear_of(psp_segment, offset)] = 0;
    psp_segment = block_segment = segment;
    // A kilobyte is 64 paragraphs: 640 KB gives 40960, and a PSP at 0800h (2048) leaves a block of
    // 38912. A segment at or past the top gets 0 instead of a wrapped difference.
    uint32_t top = uint32_t(memory_kb) * 64;
    block_paragraphs = uint16_t(top > segment ? top - segment : 0);
    memory[linear_of(segment, 0)] = 0xCD;
    memory[linear_of(segment, 1)] = 0x20;
    write_word(segment, psp_environment, environment_segment);
}

MachineState::MachineState(const MachineConfig& c)
    : config(c), dos_version_major(c.dos_version_major), memory_kb(c.memory_kb) {
    memory[linear_of(rom_segment, rom_model_offset)] = config.model;
    // Low byte first: 640 is 0280h, stored as 80h, then 02h.
    memory[linear_of(bios_data_segment, bda_memory_size)] = uint8_t(memory_kb);
    memory[linear_of(bios_data_segment, bda_memory_size) + 1] = uint8_t(memory_kb >> 8);
    if (config.numlock_on) memory[linear_of(bios_data_segment, bda_shift_state)] |= shift_numlock;
    apply_display_profile(*this, config.display);

    place_program(launcher_psp_segment);

    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
}

uint8_t MachineState::read_above_plain_memory(uint32_t linear) const {
    uint8_t value;
    if (video_memory_read(*this, linear, value)) return value;
    return memory[linear];
}

void MachineState::write_above_plain_memory(uint32_t linear, uint8_t value) {
    if (video_memory_write(*this, linear, value)) return;
    if (linear >= 0xC0000) return;  // ROM
    memory[linear] = value;
}

// A word within its segment and wholly in plain memory is two bytes there.
uint16_t MachineState::read_word(uint16_t segment, uint16_t offset) const {
    uint32_t linear = linear_of(segment, offset);
    // At offset FFFFh the second byte is at offset 0 of the same segment, not at the next linear
    // address, so such a word is read bytewise below.
    if (offset != 0xFFFF && linear + 1 < video_window_start) return uint16_t(memory[linear] | memory[linear + 1] << 8);
    uint16_t value;
    if (offset != 0xFFFF && video_memory_read_word(*this, linear, value)) return value;
    return uint16_t(read(segment, offset) | read(segment, uint16_t(offset + 1)) << 8);
}

void MachineState::write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    uint32_t linear = linear_of(segment, offset);
    if (offset != 0xFFFF && linear + 1 < video_window_start) {
        memory[linear] = uint8_t(value), memory[linear + 1] = uint8_t(value >> 8);
        return;
    }
    if (offset != 0xFFFF && video_memory_write_word(*this, linear, value)) return;
    write(segment, offset, uint8_t(value));
    write(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

void MachineState::read_bytes(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) const {
    // A run past the segment's end gets no TextRun, and the loop then wraps its offsets: FFF0h
    // plus 20h bytes is 10010h, over the limit.
    TextRun run =
        uint32_t(offset) + count <= 0x10000 ? video_text_run(*this, linear_of(segment, offset), count) : TextRun{};
    for (uint16_t i = 0; i < count; ++i) {
        if (!run.whole) {
            to[i] = read(segment, uint16_t(offset + i));
            continue;
        }
        uint8_t value = floating_bus;
        if (run.colour) value &= run.colour[i];
        // Where both adapters answer, the CPU sees the AND of their bytes.
        if (run.mono) value &= run.mono[i];
        to[i] = value;
    }
}

void MachineState::fill_words(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t count) {
    // Held in 32 bits, since a count of 8000h already makes 10000h bytes.
    uint32_t bytes = uint32_t(count) * 2;
    TextRun run = offset + bytes <= 0x10000 ? video_text_run(*this, linear_of(segment, offset), bytes) : TextRun{};
    if (!run.whole) {
        for (uint16_t i = 0; i < count; ++i) write_word(segment, uint16_t(offset + 2 * i), cell);
        return;
    }
    // Either pointer may be null; where both are set, each adapter gets its own copy of the cell.
    for (uint8_t* at : {run.colour, run.mono})
        if (at)
            for (uint32_t i = 0; i < bytes; i += 2) at[i] = uint8_t(cell), at[i + 1] = uint8_t(cell >> 8);
}

static uint32_t strings_size(const std::vector<std::string>& environment) {
    uint32_t size = 1;  // the empty string that ends the block
    // Each string takes its length and a zero: "A=1" and "B=22" make 1 + 4 + 5 = 10.
    for (auto& e : environment) size += uint32_t(e.size()) + 1;
    return size;
}

std::vector<std::string> MachineState::fit_environment() {
    std::vector<std::string> dropped;
    auto is_comspec = [](const std::string& e) { return e.rfind("COMSPEC=", 0) == 0; };
    // The first pass spares COMSPEC; the second can drop it, but only if the rest did not free
    // enough. Walking from the end keeps the indexes still to visit valid after an erase.
    for (bool comspec_too : {false, true})
        for (size_t i = environment.size(); i-- > 0 && strings_size(environment) > environment_limit;)
            if (comspec_too || !is_comspec(environment[i])) {
                dropped.push_back(environment[i].substr(0, environment[i].find('=')));
                environment.erase(environment.begin() + long(i));
            }
    return dropped;
}

void MachineState::write_environment_block() {
    fit_environment();
    uint32_t size = strings_size(environment);
    // Rounds up to whole paragraphs. Strings of 5000 bytes need (5000 + 64 + 15) / 16 = 317, or
    // 13Dh, which puts the PSP at 083Dh; with 1000 bytes it stays at 0800h.
    uint32_t paragraphs = (size + program_name_room + 15) / 16;
    uint16_t psp = uint16_t(std::max<uint32_t>(launcher_psp_segment, environment_segment + paragraphs));
    // Compared with the present place, so a smaller environment in a later run brings the PSP back
    // down.
    if (psp != psp_segment) place_program(psp);
    uint32_t at = linear_of(environment_segment, 0);
    for (auto& e : environment) {
        std::memcpy(&memory[at], e.data(), e.size());
        at += uint32_t(e.size());
        memory[at++] = 0;
    }
    memory[at++] = 0;
}

}  // namespace virtual_pc
