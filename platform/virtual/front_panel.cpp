// The machine's front panel: what the host does to the virtual PC and reads off it.
#include "platform/virtual/machine_state.h"

namespace virtual_pc {

// Carries each panel call over to the MachineState that the Machine owns, so a host needs no view
// of that state. A run puts the machine in use, builds the environment block, then calls the entry
// until ProgramTerminated unwinds it. Screen cells go through the state's read and write, where
// the adapters decode them.
Machine::Machine(const MachineConfig& config) : state_(std::make_unique<MachineState>(config)) {}
// Defaulted here because unique_ptr needs the complete MachineState to delete it, and the header
// only declares that type.
Machine::~Machine() = default;

void Machine::push_keys(const uint8_t* bytes, size_t count) {
    state_->keys.insert(state_->keys.end(), bytes, bytes + count);
}
void Machine::request_break() { state_->break_requested = 1; }
void Machine::end_input() { state_->input_ended = true; }
bool Machine::input_at_hand() const { return !state_->keys.empty() || state_->break_requested || state_->input_ended; }

void Machine::hold_directory(Descriptor directory) { state_->files.hold_directory(std::move(directory)); }
int Machine::directory() const { return state_->files.directory(); }

const std::vector<std::string>& Machine::environment() const { return state_->environment; }
void Machine::set_environment(std::vector<std::string> environment) { state_->environment = std::move(environment); }
std::vector<std::string> Machine::fit_environment() { return state_->fit_environment(); }

int Machine::run_program(void (*entry)(), void (*break_entry)()) {
    // Must precede the entry: services find their machine through machine(). Its destructor puts
    // the previous one back, also when another exception passes through.
    MachineInUse serving(*this);
    state_->break_entry_code = break_entry;
    state_->write_environment_block();
    try {
        entry();
    } catch (const ProgramTerminated& t) {
        return t.exit_code;
    }
    return -1;
}

uint8_t Machine::video_mode() const { return state_->video.mode; }
uint8_t Machine::cell_character(int row, int column) const {
    // A cell is two bytes, character first. With 80 columns, row 2, column 5 has its character at
    // offset (160 + 5) * 2 = 330 and its attribute at 331.
    return state_->read(visible_text_segment(*state_), uint16_t((row * text_columns + column) * 2));
}
uint8_t Machine::cell_attribute(int row, int column) const {
    return state_->read(visible_text_segment(*state_), uint16_t((row * text_columns + column) * 2 + 1));
}
void Machine::read_page(uint8_t* to, size_t count) const {
    // The cast keeps 16 bits, so count must stay below 65536.
    state_->read_bytes(visible_text_segment(*state_), 0, to, uint16_t(count));
}
void Machine::load_page(const uint8_t* bytes, size_t count) {
    uint16_t segment = visible_text_segment(*state_);
    for (size_t at = 0; at < count; ++at) state_->write(segment, uint16_t(at), bytes[at]);
}

int Machine::cursor_row() const { return state_->video.cursor_row[0]; }
int Machine::cursor_column() const { return state_->video.cursor_column[0]; }
bool Machine::cursor_shown() const {
    return cursor_shape_visible(state_->video.cursor_start, state_->video.cursor_end);
}
void Machine::place_cursor(int row, int column) {
    state_->video.cursor_row[0] = uint8_t(row);
    state_->video.cursor_column[0] = uint8_t(column);
}

int Machine::child_status() const { return state_->last_child_status; }
void Machine::read_program_memory(uint16_t offset, uint8_t* to, uint16_t count) const {
    // Offsets wrap within the PSP's segment, and memory is indexed directly, past the adapters.
    for (uint16_t i = 0; i < count; ++i)
        to[i] = state_->memory[MachineState::linear_of(state_->psp_segment, uint16_t(offset + i))];
}
const FileAccount& Machine::file_account() const { return state_->files.account; }

}  // namespace virtual_pc
