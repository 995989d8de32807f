// The virtual PC: one machine with 1 MiB of memory, ports, keyboard,
// video BIOS and DOS services over a host directory. Tests build any state
// directly on it, run core code against it and read the state back.
#pragma once
#include <array>
#include <csignal>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/far_address.h"
#include "platform/pc_addresses.h"
#include "platform/virtual/dos_file_system.h"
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

struct MachineConfig {
    uint8_t model = 0xFC;
    uint16_t memory_kb = 640;
    bool numlock_on = true;
    std::string display = "vga";
    uint8_t dos_version_major = 5;  // what INT 21h AH=30h reports, and the services answer as
};

struct ProgramTerminated {
    int exit_code;
};

struct Machine {
    explicit Machine(const MachineConfig& config = {});

    MachineConfig config;
    // Off the machine: a machine is small enough for any stack, and a test fixture
    // holding one keeps its bases within UBSan's 1 MiB reach for the vptr check.
    PcMemory memory;
    VideoHardware video;
    DosFileSystem files;
    // Where a layer around the services (the tests') is put; none in a run of qtv.
    ServiceSeam seam;

    // The front panel, what the host's front-ends do to the machine: keys
    // typed, Ctrl-Break, the end of input.
    void push_keys(const uint8_t* bytes, size_t count) { keys.insert(keys.end(), bytes, bytes + count); }
    void request_break() { break_requested = 1; }
    void end_input() { input_ended = true; }
    // The game directory, held open for DOS to resolve its names in.
    void hold_directory(Descriptor directory) { files.hold_directory(std::move(directory)); }
    int directory() { return files.directory(); }
    // Whether DOS's next console call has something without a wait: a key, a break or the end.
    bool input_at_hand() const { return !keys.empty() || break_requested || input_ended; }
    // And what the host reads off it: the page (cell_character, cell_attribute
    // below), its mode and cursor row; a run's outcome.
    uint8_t video_mode() const { return video.mode; }
    int cursor_row() const { return video.cursor_row[0]; }
    int cursor_column() const { return video.cursor_column[0]; }
    // Whether the cursor's shape shows at all.
    bool cursor_shown() const { return cursor_shape_visible(video.cursor_start, video.cursor_end); }
    // Load-and-execute's last wait status, -1 when no child ran.
    int child_status() const { return last_child_status; }
    // count bytes of the launcher's memory from offset on in its PSP's segment (plain memory).
    void read_program_memory(uint16_t offset, uint8_t* to, uint16_t count) const {
        for (uint16_t i = 0; i < count; ++i) to[i] = memory[linear_of(psp_segment, uint16_t(offset + i))];
    }
    // The files the launcher's DOS services touched and refused.
    const FileAccount& file_account() const { return files.account; }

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

    // Cell (character, attribute) of the visible text page at row, column.
    uint8_t cell_character(int row, int column) const;
    uint8_t cell_attribute(int row, int column) const;

    // Drops entries from the end, COMSPEC last of all, until the environment
    // fits DOS's 32 KiB; returns the names of those dropped.
    std::vector<std::string> fit_environment();
    // Builds the environment block at environment_segment from `environment`
    // (fitted first), with the PSP above it.
    void write_environment_block();
};

Machine& machine();          // the machine the backend serves
void use_machine(Machine*);  // tests and the host program choose it

// Load-and-execute's default: runs path with args and environment as a host
// process in the directory (when one is given; a relative path is taken
// from there) and waits; the wait status, or -1 when there is no child.
int spawn_and_wait(const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment, int directory = -1);

// The machine the backend serves while this lives; the one before it again
// (none, in a run of qtv) on every way out.
class MachineInUse {
public:
    explicit MachineInUse(Machine& m);
    ~MachineInUse();
    MachineInUse(const MachineInUse&) = delete;
    MachineInUse& operator=(const MachineInUse&) = delete;

private:
    Machine* before_;
};

// DOS's break: the launcher's INT 23h handler when it is installed, else DOS's own; never returns.
[[noreturn]] void dos_break(Machine& m);

}  // namespace virtual_pc
