// The seam between the virtual PC's services and a layer put around them:
// the tests' record of calls, their faults and their hook. A run of qtv puts
// none there, and its services pass the seam at the cost of a test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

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

// What a layer around the services is told, and what it answers.
class ServiceObserver {
public:
    static constexpr size_t not_recorded = size_t(-1);
    // A call as it is made (arguments in the function's order, a far address
    // as segment, then offset; names are the DOS file names it was given, or
    // the program and its command tail); its place in the record for returned.
    virtual size_t record(Call call, std::initializer_list<uint32_t> arguments,
                          std::initializer_list<std::string_view> names) = 0;
    // What it gave back: AX for a DOS service, else its value.
    virtual void returned(size_t call, uint32_t result, bool carry) = 0;
    // A file service begins: the DOS error it is to fail with, or 0.
    virtual uint16_t injected_error(Call call) = 0;
    // How many of `wanted` bytes beyond the ends of files the disk takes now.
    virtual uint32_t take_space(uint32_t wanted) = 0;

protected:
    ~ServiceObserver() = default;
};

// What the services call. With no observer it records nothing, refuses
// nothing and has room for every byte.
struct ServiceSeam {
    ServiceObserver* observer = nullptr;

    size_t record(Call call, std::initializer_list<uint32_t> arguments,
                  std::initializer_list<std::string_view> names = {}) const {
        return observer ? observer->record(call, arguments, names) : ServiceObserver::not_recorded;
    }
    void returned(size_t call, uint32_t result, bool carry = false) const {
        if (observer) observer->returned(call, result, carry);
    }
    uint16_t injected_error(Call call) const { return observer ? observer->injected_error(call) : 0; }
    uint32_t take_space(uint32_t wanted) const { return observer ? observer->take_space(wanted) : wanted; }
};

}  // namespace virtual_pc
