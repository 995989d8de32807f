#pragma once
// The display adapters of the virtual PC: video BIOS state, ports, video memory.
#include <cstdint>
#include <string>

#include "platform/far_address.h"

namespace virtual_pc {

struct Machine;

struct VideoHardware {
    uint8_t mode = 3;
    uint8_t cursor_row[8] = {};
    uint8_t cursor_column[8] = {};
    uint8_t cursor_start = 6;
    uint8_t cursor_end = 7;
    uint8_t border = 0;
    uint8_t hercules_config = 0;  // last byte written to port 3BFh
    // INT 15h C0h: present on PS/2-class machines.
    bool configuration_table = false;
};

// Where INT 15h C0h points: F000:E6F5, as on IBM machines.
constexpr FarAddress configuration_table_address{0xE6F5, 0xF000};

// Fills in the adapters, ROM, vectors and BIOS data of a named display
// profile ("vga", "ega+hercules", ...). False for an unknown name.
bool apply_display_profile(Machine& m, const std::string& name);
bool display_profile_known(const std::string& name);

uint8_t video_port_read(Machine& m, uint16_t port);
void video_port_write(Machine& m, uint16_t port, uint8_t value);
// Video memory as the adapters decode it; false when the address is not video memory.
bool video_memory_read(const Machine& m, uint32_t linear, uint8_t& value);
bool video_memory_write(Machine& m, uint32_t linear, uint8_t value);
// The segment of the visible text page.
uint16_t visible_text_segment(const Machine& m);

}  // namespace virtual_pc
