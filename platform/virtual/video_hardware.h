// The display adapters of the virtual PC: video BIOS state, ports, video memory.
//
// A machine has at most one colour-capable adapter (CGA, MCGA, EGA or VGA)
// and at most one separate monochrome adapter (MDA or Hercules). Each one
// decodes only its own memory and ports; where nothing is, reads give FFh
// and writes are lost, as on the bus of a real PC.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/far_address.h"
#include "platform/pc_addresses.h"

namespace virtual_pc {

struct MachineState;

enum class ColourAdapter : uint8_t { none, cga, mcga, ega, vga };

// Memory windows and ports.
constexpr uint32_t mono_window = uint32_t(mono_text_segment) << 4;
constexpr uint32_t colour_window = uint32_t(colour_text_segment) << 4;
constexpr uint32_t text_window_bytes = 0x8000;
constexpr uint32_t video_window_start = 0xA0000;
constexpr uint32_t adapter_rom_start = 0xC0000;
constexpr uint32_t adapter_rom_bytes = 0x8000;
constexpr uint8_t hercules_upper_page = 0x02;  // 3BFh bit 1: B800h-BFFFh belongs to the Hercules
constexpr uint8_t floating_bus = 0xFF;
constexpr uint8_t mono_cursor_start = 11, mono_cursor_end = 12;
constexpr uint8_t colour_cursor_start = 6, colour_cursor_end = 7;

struct VideoHardware {
    // The colour-capable adapter and its monitor.
    ColourAdapter colour = ColourAdapter::vga;
    bool mono_monitor = false;                         // EGA/VGA/MCGA driving a monochrome monitor
    bool ega_in_mono_mapping = false;                  // EGA/VGA in mode 7: memory at B000h, status at 3BAh
    uint32_t colour_memory_bytes = text_window_bytes;  // 16 KiB on a CGA, repeated
    std::array<uint8_t, text_window_bytes> colour_memory{};

    // The separate monochrome adapter.
    bool mono_adapter = false;
    uint32_t mono_memory_bytes = 0x1000;  // 4 KiB on an MDA, 64 KiB on a Hercules
    bool mono_retrace_in_bit7 = false;    // Hercules: bit 7 of 3BAh follows vertical retrace
    bool hercules_config_port = false;    // Hercules: port 3BFh exists
    // Left unwritten unless that adapter is fitted: nothing else decodes it,
    // and a colour machine need not have its 64 KiB resident.
    std::array<uint8_t, 0x10000> mono_memory;
    uint8_t hercules_config = 0;  // last byte the Hercules received at port 3BFh

    // The adapter ROM at C000h: its bytes, then zeros up to rom_zeros_end,
    // then FFh; empty when there is none. The zeros are not kept.
    std::vector<uint8_t> rom;
    uint32_t rom_zeros_end = 0;

    // INT 10h AH=12h BL=10h: answered by an EGA or VGA BIOS.
    bool ega_bios = false;
    uint8_t ega_memory_size = 3;  // BL: 0 64 KiB ... 3 256 KiB

    // INT 15h C0h: present on AT-class and PS/2 machines.
    bool configuration_table = false;

    // The video BIOS.
    uint8_t mode = colour_text_mode;
    uint8_t cursor_row[8] = {};
    uint8_t cursor_column[8] = {};
    uint8_t cursor_start = colour_cursor_start;
    uint8_t cursor_end = colour_cursor_end;
    uint8_t border = 0;

    // Status reads so far: the retrace bits follow them, as time passes.
    uint32_t status_reads = 0;
};

// Where INT 15h C0h points: F000:E6F5, as on IBM machines.
constexpr FarAddress configuration_table_address{0xE6F5, 0xF000};
constexpr uint16_t configuration_table_length = 8;

// Fills in the adapters, ROM, vectors and BIOS data of a named display
// profile ("vga", "ega+hercules", ...). False for an unknown name.
bool apply_display_profile(MachineState& m, const std::string& name);
// Fits a separate monochrome adapter, "mda" or "hercules", with its memory blank.
void fit_mono_adapter(VideoHardware& v, const std::string& kind);

// Builds the INT 15h C0h table in ROM with this model and submodel, and
// turns the service on.
void set_configuration_table(MachineState& m, uint8_t model, uint8_t submodel);
// Puts a text into the adapter ROM at an offset, growing the ROM as needed.
void put_rom_text(MachineState& m, uint16_t offset, const std::string& text);

uint8_t video_port_read(MachineState& m, uint16_t port);
void video_port_write(MachineState& m, uint16_t port, uint8_t value);
// Video memory as the adapters decode it; false when the address is not
// in the video windows or the adapter ROM.
bool video_memory_read(const MachineState& m, uint32_t linear, uint8_t& value);
bool video_memory_write(MachineState& m, uint32_t linear, uint8_t value);
// Where a run of bytes of a text window lies in the adapters' memories, when
// the whole run lies in each of them in one piece (no wrap, one window
// half): the memory a byte decodes to, per adapter, or null for none. The
// byte-wise paths above stay the reference; these only save decoding each byte.
struct TextRun {
    bool whole = false;
    uint8_t* colour = nullptr;
    uint8_t* mono = nullptr;
};
TextRun video_text_run(const MachineState& m, uint32_t linear, uint32_t bytes);
// A word at an even address of a text window, read or written as its two
// bytes would be (both lie in the same memories there); false elsewhere.
bool video_memory_read_word(const MachineState& m, uint32_t linear, uint16_t& value);
bool video_memory_write_word(MachineState& m, uint32_t linear, uint16_t value);
// Writes the cell at every even address of the 32 KiB window at segment,
// as that many word writes would, without decoding each address.
void video_fill_text_window(MachineState& m, uint16_t segment, uint16_t cell);
// The segment of the text page the BIOS last switched to.
uint16_t visible_text_segment(const MachineState& m);
// The BIOS mode set: picks the adapter the mode belongs to.
void video_select_mode(MachineState& m, uint8_t mode);
// The cursor shape as the CRT controller draws it: start bit 5, or a start
// line below the end line, turns it off.
bool cursor_shape_visible(uint8_t start, uint8_t end);

}  // namespace virtual_pc
