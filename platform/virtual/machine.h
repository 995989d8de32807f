// The virtual PC as the host sees it: a machine behind a front panel. The
// host's front-ends type keys, break and end the input; a run is loaded and
// served; the page, the cursor and a run's outcome are read back. Its state
// is the machine's own (platform/virtual/machine_state.h, for the services
// and the tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual/file_account.h"
#include "posix/descriptor.h"

namespace virtual_pc {

struct MachineConfig {
    uint8_t model = 0xFC;
    uint16_t memory_kb = 640;
    bool numlock_on = true;
    std::string display = "vga";
    uint8_t dos_version_major = 5;  // what INT 21h AH=30h reports, and the services answer as
};

// Whether a display profile of that name exists ("vga", "ega+hercules", ...).
bool display_profile_known(const std::string& name);
// The profile names as a sentence lists them ("vga, ega or none"): all of
// them, or only those a second, monochrome adapter fits beside.
std::string display_profile_names(bool taking_a_second);

struct MachineState;

class Machine {
public:
    // The environment is the host process's own until set_environment.
    explicit Machine(const MachineConfig& config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Keys typed, oldest first; DOS's console reads them one by one.
    void push_keys(const uint8_t* bytes, size_t count);
    // Ctrl-Break: DOS's next console call, or the return of a child, breaks.
    // Safe in a signal handler.
    void request_break();
    // No more keys will come: once those typed are read, a read is a break.
    void end_input();
    // Whether DOS's next console call has something without a wait: a key, a break or the end.
    bool input_at_hand() const;

    // The game directory, held open for DOS to resolve its names in.
    void hold_directory(Descriptor directory);
    int directory() const;

    // The environment the launcher gets, as name=value strings in order.
    const std::vector<std::string>& environment() const;
    void set_environment(std::vector<std::string> environment);
    // Drops entries from the end, COMSPEC last of all, until the environment
    // fits DOS's 32 KiB; the names of those dropped.
    std::vector<std::string> fit_environment();

    // Loads a program as DOS loads the launcher (the environment fitted into
    // its block, the PSP above it), with break_entry as the code behind its
    // INT 23h entry, and runs entry on this machine until DOS's terminate
    // ends it: the exit code, or -1 should entry return.
    int run_program(void (*entry)(), void (*break_entry)());

    // The visible text page: its mode, the cell (character, attribute) at
    // row, column, and count of its bytes from the start as the CPU reads them.
    uint8_t video_mode() const;
    uint8_t cell_character(int row, int column) const;
    uint8_t cell_attribute(int row, int column) const;
    void read_page(uint8_t* to, size_t count) const;
    // Puts count bytes (characters and attributes in turn) into the visible
    // text page from its start, as the CPU writes them.
    void load_page(const uint8_t* bytes, size_t count);
    // The cursor on page 0: where it is, whether its shape shows at all.
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_shown() const;
    void place_cursor(int row, int column);

    // Load-and-execute's last wait status, -1 when no child ran.
    int child_status() const;
    // count bytes of the launcher's memory from offset on in its PSP's segment (plain memory).
    void read_program_memory(uint16_t offset, uint8_t* to, uint16_t count) const;
    // The files the launcher's DOS services touched and refused.
    const FileAccount& file_account() const;

private:
    friend MachineState& state_of(Machine& m);
    friend const MachineState& state_of(const Machine& m);
    std::unique_ptr<MachineState> state_;
};

// The machine the backend serves while this lives; the one before it again
// (none, in a run of qtv) on every way out.
class MachineInUse {
public:
    explicit MachineInUse(Machine& m);
    ~MachineInUse();
    MachineInUse(const MachineInUse&) = delete;
    MachineInUse& operator=(const MachineInUse&) = delete;

private:
    MachineState* before_;
};

}  // namespace virtual_pc
