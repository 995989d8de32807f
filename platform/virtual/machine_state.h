// The virtual PC's insides: its memory, ports, video, DOS's files and
// bookkeeping. Its services (platform/virtual/*.cpp) and the tests' layer
// reach them here; the host's code works the front panel (machine.h) and
// includes this nowhere.
#pragma once
#ifdef QTV_PANEL_ONLY
#error "the host's code reaches the virtual PC through its panel, platform/virtual/machine.h"
#endif
#include <array>
#include <csignal>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/far_address.h"
#include "platform/pc_addresses.h"
#include "platform/virtual/dos_file_system.h"
#include "platform/virtual/machine.h"
#include "platform/virtual/pc_memory.h"
#include "platform/virtual/service_seam.h"
#include "platform/virtual/video_hardware.h"

namespace virtual_pc {

using ::bda_ega_information, ::bda_equipment, ::bda_shift_state, ::bda_video_display_data, ::bios_data_segment,
    ::colour_text_segment, ::mono_text_segment, ::rom_model_offset, ::rom_segment, ::shift_numlock;

// BIOS data area, segment 0040h.
constexpr uint16_t bda_memory_size = 0x0013;

// Where the virtual DOS puts the launcher: its environment, then its PSP, at
// 0800h unless the environment needs more room than lies below it.
constexpr uint16_t environment_segment = 0x0700;
constexpr uint16_t launcher_psp_segment = 0x0800;
constexpr uint32_t program_name_room = 64;  // the word count and the program's path behind them

struct ProgramTerminated {
    int exit_code;
};

struct MachineState {
    explicit MachineState(const MachineConfig& config);

    MachineConfig config;
    // Off the machine: a machine is small enough for any stack, and a test fixture
    // holding one keeps its bases within UBSan's 1 MiB reach for the vptr check.
    PcMemory memory;
    VideoHardware video;
    DosFileSystem files;
    // Where a layer around the services (the tests') is put; none in a run of qtv.
    ServiceSeam seam;

    // Keys DOS reads, oldest first. When empty and input_ended, a read is a break.
    std::deque<uint8_t> keys;
    bool input_ended = false;
    // Ctrl-Break from the host (a signal handler sets it): DOS's next console
    // call, or the return of a child, breaks.
    volatile std::sig_atomic_t break_requested = 0;

    uint8_t shift_state_high = 0;  // what INT 16h 02h leaves in AH
    uint8_t dos_version_major;     // from the config
    uint16_t memory_kb = 640;      // INT 12h

    // DOS memory blocks: the launcher's, from its PSP; free memory up to the top.
    uint16_t psp_segment = launcher_psp_segment;
    uint16_t block_segment = launcher_psp_segment;
    uint16_t block_paragraphs = 0;

    // The virtual environment, as name=value strings.
    std::vector<std::string> environment;
    int last_child_status = -1;  // load-and-execute's last wait status

    // Interrupt vectors that point at the launcher's own entries.
    static constexpr FarAddress break_entry{0x0100, 0xF100};
    static constexpr FarAddress divide_entry{0x0200, 0xF100};
    // The code at break_entry: the launcher's INT 23h handler, which whoever
    // loads the launcher puts there (the PC below it does not call up into it).
    void (*break_entry_code)() = nullptr;

    // Puts the launcher's PSP at segment, its block from there to the top of memory.
    void place_program(uint16_t segment);

    // Memory, as the CPU sees it (adapters decide what lies at A000h-BFFFh).
    // Plain memory below A000h is no adapter's: read and written here, not decoded.
    uint8_t read(uint32_t linear) const {
        linear &= memory_size - 1;
        return linear < video_window_start ? memory[linear] : read_above_plain_memory(linear);
    }
    void write(uint32_t linear, uint8_t value) {
        linear &= memory_size - 1;
        if (linear < video_window_start) memory[linear] = value;
        else write_above_plain_memory(linear, value);
    }
    uint8_t read(uint16_t segment, uint16_t offset) const { return read(linear_of(segment, offset)); }
    void write(uint16_t segment, uint16_t offset, uint8_t value) { write(linear_of(segment, offset), value); }
    uint16_t read_word(uint16_t segment, uint16_t offset) const;
    void write_word(uint16_t segment, uint16_t offset, uint16_t value);
    // count bytes from segment:offset on, as that many reads would give them.
    void read_bytes(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) const;
    // The cell written count times from segment:offset on, as that many word writes would.
    void fill_words(uint16_t segment, uint16_t offset, uint16_t cell, uint16_t count);
    static uint32_t linear_of(uint16_t segment, uint16_t offset) {
        return ((uint32_t(segment) << 4) + offset) & (memory_size - 1);
    }

    uint8_t read_above_plain_memory(uint32_t linear) const;
    void write_above_plain_memory(uint32_t linear, uint8_t value);

    // Drops entries from the end, COMSPEC last of all, until the environment
    // fits DOS's 32 KiB; returns the names of those dropped.
    std::vector<std::string> fit_environment();
    // Builds the environment block at environment_segment from `environment`
    // (fitted first), with the PSP above it.
    void write_environment_block();
};

// The way in from the backend and the tests: the state behind a machine's panel.
MachineState& state_of(Machine& m);
const MachineState& state_of(const Machine& m);

MachineState& machine();     // the machine the backend serves
void use_machine(Machine*);  // tests choose it (a run, through MachineInUse)

// Load-and-execute's default: runs path with args and environment as a host
// process in the directory (when one is given; a relative path is taken
// from there) and waits; the wait status, or -1 when there is no child.
int spawn_and_wait(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment, int directory = -1);

// DOS's break: the launcher's INT 23h handler when it is installed, else DOS's own; never returns.
[[noreturn]] void dos_break(MachineState& m);

}  // namespace virtual_pc
