#include "platform/virtual/video_hardware.h"

#include "platform/virtual/machine.h"

namespace virtual_pc {

bool display_profile_known(const std::string& name) { return name == "vga"; }

bool apply_display_profile(Machine& m, const std::string& name) {
    (void)m;
    return display_profile_known(name);
}

uint8_t video_port_read(Machine&, uint16_t) { return 0xFF; }
void video_port_write(Machine&, uint16_t, uint8_t) {}
bool video_memory_read(const Machine&, uint32_t, uint8_t&) { return false; }
bool video_memory_write(Machine&, uint32_t, uint8_t) { return false; }
uint16_t visible_text_segment(const Machine& m) { return m.video.mode == 7 ? 0xB000 : 0xB800; }

}  // namespace virtual_pc
