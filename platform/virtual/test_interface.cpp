// The virtual PC's call record and injected faults.
#include "platform/virtual/test_interface.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace virtual_pc {

namespace {

constexpr std::array<const char*, call_kinds> names_of_calls{
    "set_video_mode",
    "video_request_5100",
    "set_cursor_shape",
    "set_cursor_position",
    "read_cursor",
    "scroll_window_up",
    "write_character",
    "set_border_colour",
    "read_video_mode",
    "read_ega_information",
    "read_memory_size",
    "read_configuration_table",
    "read_shift_state",
    "toggle_bits",
    "port_write",
    "get_version",
    "get_attributes",
    "open_file",
    "create_file",
    "create_new_file",
    "seek_from_start",
    "read_file",
    "write_file",
    "close_file",
    "delete_file",
    "replace_file",
    "get_vector",
    "set_vector",
    "resize_block",
    "load_and_execute",
    "terminate",
    "direct_console_input",
    "read_key_no_echo",
    "dos_break",
    "return_to_saved_stack",
};

}  // namespace

const char* call_name(Call call) { return names_of_calls[unsigned(call)]; }

bool can_fail(Call call) { return call >= Call::get_attributes && call <= Call::replace_file; }

// Prints, for example, resize_block(900h, 9701h) -> carry, 9700h. The text is built in a stream of
// its own, so the hex format does not stick to the caller's.
void PrintTo(const PlatformCall& c, std::ostream* out) {
    std::ostringstream text;
    text << std::hex << std::uppercase << call_name(c.call) << '(';
    const char* separator = "";
    for (uint32_t a : c.arguments) text << std::exchange(separator, ", ") << a << 'h';
    for (auto& name : c.names) text << std::exchange(separator, ", ") << '"' << name << '"';
    text << ") -> " << (c.carry ? "carry, " : "") << c.result << 'h';
    *out << text.str();
}

std::vector<PlatformCall> TestInterface::calls_of(Call call) const {
    std::vector<PlatformCall> found;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
                 [call](const PlatformCall& c) { return c.call == call; });
    return found;
}

size_t TestInterface::count(Call call) const {
    return size_t(
        std::count_if(calls_.begin(), calls_.end(), [call](const PlatformCall& c) { return c.call == call; }));
}

std::vector<PlatformCall> TestInterface::requests(std::initializer_list<Call> kinds) const {
    std::vector<PlatformCall> found;
    for (auto& c : calls_)
        if (std::find(kinds.begin(), kinds.end(), c.call) != kinds.end())
            found.push_back({c.call, c.arguments, c.names});
    return found;
}

void TestInterface::add_fault(Call call, unsigned nth, uint16_t dos_error, bool stays) {
    if (!can_fail(call)) throw std::invalid_argument(std::string(call_name(call)) + " cannot be made to fail");
    if (nth == 0) throw std::invalid_argument("the uses of a call count from 1");
    // nth counts from now: after three opens, nth 2 strikes the fifth.
    faults_.push_back({call, uses_[unsigned(call)] + nth, dos_error, stays});
}

void TestInterface::fail(Call call, unsigned nth, uint16_t dos_error) { add_fault(call, nth, dos_error, false); }

void TestInterface::fail_from(Call call, unsigned nth, uint16_t dos_error) { add_fault(call, nth, dos_error, true); }

void TestInterface::limit_space(uint32_t bytes) {
    space_limited_ = true;
    space_ = bytes;
}

size_t TestInterface::record(Call call, std::initializer_list<uint32_t> arguments,
                             std::initializer_list<std::string_view> names) {
    if (!record_calls) return not_recorded;
    calls_.push_back({call, arguments, std::vector<std::string>(names.begin(), names.end())});
    return calls_.size() - 1;
}

// An index that names no recorded call is ignored, so callers need not ask whether recording is
// on.
void TestInterface::returned(size_t call, uint32_t result, bool carry) {
    if (call >= calls_.size()) return;
    calls_[call].result = result;
    calls_[call].carry = carry;
}

uint16_t TestInterface::injected_error(Call call) {
    // Counted before the hook runs, so a fault the hook adds for use 1 strikes the next call, not
    // this one.
    unsigned use = ++uses_[unsigned(call)];
    if (before_call) before_call(call);
    for (auto f = faults_.begin(); f != faults_.end(); ++f) {
        // A fault set for use 5 strikes at 5, and from 6 on only if it stays. The first match in
        // the order of adding wins.
        if (f->call != call || use < f->at_use || (!f->stays && use != f->at_use)) continue;
        // Copied out first, because the erase invalidates f.
        uint16_t error = f->dos_error;
        if (!f->stays) faults_.erase(f);
        return error;
    }
    return 0;
}

// Grants what is left when less than wanted: with a limit of 100, two requests for 60 get 60 and
// 40, and later ones get 0.
uint32_t TestInterface::take_space(uint32_t wanted) {
    if (!space_limited_) return wanted;
    uint32_t taken = std::min(wanted, space_);
    space_ -= taken;
    return taken;
}

}  // namespace virtual_pc
