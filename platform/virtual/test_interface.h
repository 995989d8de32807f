// The virtual PC's test interface: the record of platform calls, as data, and the faults a test injects.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace virtual_pc {

// The services the core reaches through the seam, one per platform function
// (both reads of a file are read_file; the far one has the buffer's address;
// replace_file, a composite of DOS services, counts as one).
enum class Call : uint8_t {
    // INT 10h
    set_video_mode,
    video_request_5100,
    set_cursor_shape,
    set_cursor_position,
    read_cursor,
    scroll_window_up,
    write_character,
    set_border_colour,
    read_video_mode,
    read_ega_information,
    // INT 12h, 15h C0h, 16h 02h
    read_memory_size,
    read_configuration_table,
    read_shift_state,
    // memory and ports
    toggle_bits,
    port_write,
    // INT 21h files
    get_version,
    get_attributes,
    open_file,
    create_file,
    create_new_file,
    seek_from_start,
    read_file,
    write_file,
    close_file,
    delete_file,
    replace_file,
    // INT 21h process and console, INT 23h
    get_vector,
    set_vector,
    resize_block,
    load_and_execute,
    terminate,
    direct_console_input,
    read_key_no_echo,
    dos_break,
    // the launcher's jump back to its saved stack
    return_to_saved_stack,
};
constexpr unsigned call_kinds = unsigned(Call::return_to_saved_stack) + 1;

const char* call_name(Call call);
// Whether a test can make the call fail: the INT 21h file services.
bool can_fail(Call call);

// One platform call. Arguments are the function's, in its order (a far
// address as segment, then offset); names are the DOS file names it was
// given, or the program and its command tail. result is what it returned:
// AX for a DOS service, else its value (several packed, the first in the
// highest byte); 0 for a call that gives nothing back, and for one that
// never returned.
struct PlatformCall {
    Call call{};
    std::vector<uint32_t> arguments{};
    std::vector<std::string> names{};
    bool carry = false;  // the DOS service refused, with the error in result
    uint32_t result = 0;

    bool operator==(const PlatformCall&) const = default;
};

// Shown by GoogleTest when a check fails.
void PrintTo(const PlatformCall& call, std::ostream* out);

class TestInterface {
public:
    // The record. The host program turns it off: a real run has no reader for it.
    bool record_calls = true;
    const std::vector<PlatformCall>& calls() const { return calls_; }
    // The recorded calls of one kind, in order.
    std::vector<PlatformCall> calls_of(Call call) const;
    size_t count(Call call) const;
    // The calls of the given kinds, in order, as they were asked for: what
    // they gave back left out, so that a test states only the request.
    std::vector<PlatformCall> requests(std::initializer_list<Call> kinds) const;
    void clear_calls() { calls_.clear(); }

    // Fault injection. The nth use of the file service `call` from now on (1:
    // the next one) fails with carry set and `dos_error` in AX, and does
    // nothing else. Only calls that can_fail can be made to fail.
    void fail(Call call, unsigned nth, uint16_t dos_error);
    // The same for the nth use and every one after it: a fault that stays.
    void fail_from(Call call, unsigned nth, uint16_t dos_error);
    // Run as each file service begins, before its fault or its work: a test
    // changes the world at that moment (a swapped directory, a new file).
    std::function<void(Call call)> before_call;
    // Disk full: only `bytes` more bytes can be written beyond the ends of
    // files (bytes written within a file need no room); the write that
    // reaches the limit is short, every later one that grows a file writes
    // only as far as its end.
    void limit_space(uint32_t bytes);

    // For the backend. record notes a call as it is made and gives its place
    // in the record for returned; returned notes what it gave back. The file
    // services reach these through one wrapper (platform/virtual/dos_service.h).
    static constexpr size_t not_recorded = size_t(-1);
    size_t record(Call call, std::initializer_list<uint32_t> arguments, std::initializer_list<const char*> names = {});
    size_t record(Call call, std::initializer_list<uint32_t> arguments, std::vector<std::string> names);
    void returned(size_t call, uint32_t result, bool carry = false);
    // Counts this use of the file service, runs before_call, and gives the
    // error injected for it, or 0.
    uint16_t injected_error(Call call);
    // How many of `wanted` bytes the disk takes now.
    uint32_t take_space(uint32_t wanted);

private:
    struct Fault {
        Call call;
        unsigned at_use;
        uint16_t dos_error;
        bool stays;  // every use from at_use on
    };
    void add_fault(Call call, unsigned nth, uint16_t dos_error, bool stays);
    std::vector<PlatformCall> calls_;
    std::array<unsigned, call_kinds> uses_{};
    std::vector<Fault> faults_;
    bool space_limited_ = false;
    uint32_t space_ = 0;
};

}  // namespace virtual_pc
