// The virtual PC's display adapters: profiles, ports and video memory.
#include "platform/virtual/video_hardware.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/virtual/machine_state.h"

namespace virtual_pc {

namespace {

// Where the system BIOS keeps its video entry and its 8x8 font.
constexpr FarAddress system_video_entry{0xF065, 0xF000};
// FarAddress takes the offset first, so this is F000:FA6E.
constexpr FarAddress system_font{0xFA6E, 0xF000};
// Where an EGA or VGA BIOS puts them.
constexpr FarAddress adapter_video_entry{0x0A00, adapter_rom_segment};
constexpr FarAddress adapter_font{0x3560, adapter_rom_segment};

constexpr uint16_t bda_ega_switches = 0x0088;

// 0040:0087: bits 5-6 the memory (11b 256 KiB), bit 1 a monochrome monitor.
constexpr uint8_t ega_switches_colour = 0x09;
constexpr uint8_t ega_switches_mono = 0x0B;
// 0040:0089: bit 0 VGA active, bit 1 grey summing, bit 2 monochrome monitor, bit 4 400 lines.
constexpr uint8_t display_data_colour = 0x11;
// 17h is 11h with bits 1 and 2 added, for grey summing and a monochrome monitor.
constexpr uint8_t display_data_mono = 0x17;

constexpr uint32_t cga_memory_bytes = 0x4000;
constexpr uint32_t hercules_memory_bytes = 0x10000;
constexpr uint32_t mda_memory_bytes = 0x1000;
// Each a power of two, so that a smaller memory repeats by a mask.
static_assert((cga_memory_bytes & (cga_memory_bytes - 1)) == 0 && (text_window_bytes & (text_window_bytes - 1)) == 0 &&
              (hercules_memory_bytes & (hercules_memory_bytes - 1)) == 0 &&
              (mda_memory_bytes & (mda_memory_bytes - 1)) == 0);

// The retrace bits change every this many status reads.
constexpr uint32_t reads_per_retrace_phase = 700;

struct MainProfile {
    const char* name;
    ColourAdapter colour;
    bool mono_monitor;
    const char* mono_adapter;  // "mda", "hercules" or nullptr
    // False for an EGA or VGA on a monochrome monitor: in mode 7 it takes over B000h and 3BAh
    // itself. An MCGA stays at B800h on either monitor, so a second adapter fits beside it.
    bool takes_second;         // a separate monochrome adapter fits beside it
};

// display_profile_names lists the rows in this order.
constexpr MainProfile main_profiles[] = {
    {"vga", ColourAdapter::vga, false, nullptr, true},
    {"vga-mono", ColourAdapter::vga, true, nullptr, false},
    {"ega", ColourAdapter::ega, false, nullptr, true},
    {"ega-mono", ColourAdapter::ega, true, nullptr, false},
    {"mcga", ColourAdapter::mcga, false, nullptr, true},
    {"mcga-mono", ColourAdapter::mcga, true, nullptr, true},
    {"cga", ColourAdapter::cga, false, nullptr, true},
    {"mda", ColourAdapter::none, false, "mda", false},
    {"hercules", ColourAdapter::none, false, "hercules", false},
    {"none", ColourAdapter::none, false, nullptr, false},
};

// Machines whose BIOS answers INT 15h C0h, with the submodel this one has.
struct TableModel {
    uint8_t model;
    uint8_t submodel;
};
constexpr TableModel table_models[] = {
    {0xFC, 0x01},  // AT
    {0xFB, 0x00},  // XT 286
    {0xFA, 0x00},  // PS/2 Model 30
    {0xF9, 0x00},  // Convertible
    {0xF8, 0x00},  // PS/2 Model 80
};

// Parses "main" or "main+second": "vga+hercules" gives the vga row and "hercules". The second part
// must be exactly "mda" or "hercules", so "vga+" and "vga+mda+mda" both fail. main is set only
// when a row matches, so callers use it only after checking the result.
bool split(const std::string& name, const MainProfile*& main, std::string& second) {
    std::string first = name;
    second.clear();
    size_t plus = name.find('+');
    if (plus != std::string::npos) {
        first = name.substr(0, plus);
        second = name.substr(plus + 1);
        if (second != "mda" && second != "hercules") return false;
    }
    for (const MainProfile& p : main_profiles)
        if (first == p.name) {
            main = &p;
            return second.empty() || p.takes_second;
        }
    return false;
}

// The adapters that bring their own BIOS ROM and can move to the monochrome addresses. An MCGA
// does neither and is left out.
bool ega_class(const VideoHardware& v) { return v.colour == ColourAdapter::ega || v.colour == ColourAdapter::vga; }

void set_vector(MachineState& m, uint8_t number, FarAddress to) {
    m.write_word(vector_table_segment, vector_offset_word(number), to.offset);
    m.write_word(vector_table_segment, vector_segment_word(number), to.segment);
}

// The cell in every pair of bytes from `at` on, each copy doubling the last.
void fill_cells(uint8_t* at, uint32_t bytes, uint16_t cell) {
    if (bytes < 2) return;
    at[0] = uint8_t(cell), at[1] = uint8_t(cell >> 8);
    for (uint32_t done = 2; done < bytes; done *= 2) std::memcpy(at + done, at, std::min(done, bytes - done));
}

template <size_t N>
void blank(std::array<uint8_t, N>& memory) {
    fill_cells(memory.data(), uint32_t(memory.size()), blank_cell);
}

}  // namespace

// Expects a kind that has been checked already: whatever is not "hercules" is fitted as an MDA.
// The blanking is also the first write to mono_memory, which VideoHardware leaves uninitialised.
void fit_mono_adapter(VideoHardware& v, const std::string& kind) {
    v.mono_adapter = true;
    bool hercules = kind == "hercules";
    v.mono_memory_bytes = hercules ? hercules_memory_bytes : mda_memory_bytes;
    v.mono_retrace_in_bit7 = hercules;
    v.hercules_config_port = hercules;
    blank(v.mono_memory);
}

namespace {

// Which adapters' memory answers at an address in B000h-BFFFh.
struct Decoded {
    const uint8_t* colour = nullptr;
    const uint8_t* mono = nullptr;
};

Decoded decode(const VideoHardware& v, uint32_t linear) {
    Decoded d;
    uint32_t offset = linear - mono_window;
    bool upper = offset >= text_window_bytes;
    if (v.mono_adapter &&
        (!upper || (v.mono_memory_bytes > text_window_bytes && (v.hercules_config & hercules_upper_page))))
        d.mono = &v.mono_memory[offset & (v.mono_memory_bytes - 1)];
    if (v.colour != ColourAdapter::none) {
        bool at_b000 = ega_class(v) && v.ega_in_mono_mapping;
        if (at_b000 && !upper) d.colour = &v.colour_memory[offset & (v.colour_memory_bytes - 1)];
        if (!at_b000 && upper) d.colour = &v.colour_memory[(offset - text_window_bytes) & (v.colour_memory_bytes - 1)];
    }
    return d;
}

bool in_text_windows(uint32_t linear) { return linear >= mono_window && linear < mono_window + 2 * text_window_bytes; }

// Bit 0 follows the horizontal timing, bit 3 the vertical retrace.
uint8_t timing_bits(VideoHardware& v, bool& vertical_retrace) {
    // Time advances by reads, not by a clock, so a loop that polls for a change of either bit
    // comes to an end. Reads 0-699 are outside the retrace, 700-1399 inside it, and bit 0 flips at
    // each read.
    uint32_t t = v.status_reads++;
    vertical_retrace = (t / reads_per_retrace_phase) & 1;
    return uint8_t((t & 1) | (vertical_retrace ? 0x08 : 0));
}

}  // namespace

bool display_profile_known(const std::string& name) {
    const MainProfile* main = nullptr;
    std::string second;
    return split(name, main, second);
}

std::string display_profile_names(bool taking_a_second) {
    std::vector<std::string> names;
    for (const MainProfile& p : main_profiles)
        if (!taking_a_second || p.takes_second) names.emplace_back(p.name);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return list;
}

void set_configuration_table(MachineState& m, uint8_t model, uint8_t submodel) {
    const uint8_t feature_1 = 0x70;  // second 8259, real-time clock, keyboard intercept
    const uint8_t bytes[configuration_table_length + 2] = {
        uint8_t(configuration_table_length), 0, model, submodel, 0, feature_1, 0, 0, 0, 0};
    uint32_t at = MachineState::linear_of(configuration_table_address.segment, configuration_table_address.offset);
    for (size_t i = 0; i < sizeof bytes; ++i) m.memory[at + i] = bytes[i];
    m.video.configuration_table = true;
}

void put_rom_text(MachineState& m, uint16_t offset, const std::string& text) {
    std::vector<uint8_t>& rom = m.video.rom;
    while (rom.size() < offset + text.size()) rom.push_back(rom.size() < m.video.rom_zeros_end ? 0x00 : floating_bus);
    for (size_t i = 0; i < text.size(); ++i) rom[offset + i] = uint8_t(text[i]);
}

bool apply_display_profile(MachineState& m, const std::string& name) {
    const MainProfile* main = nullptr;
    std::string second;
    if (!split(name, main, second)) return false;

    // Built again in place: a temporary would put its 96 KiB on the stack.
    std::destroy_at(&m.video);
    new (&m.video) VideoHardware;
    VideoHardware& v = m.video;
    v.colour = main->colour;
    v.mono_monitor = main->mono_monitor;
    v.colour_memory_bytes = v.colour == ColourAdapter::cga ? cga_memory_bytes : text_window_bytes;
    if (main->mono_adapter) fit_mono_adapter(v, main->mono_adapter);
    if (!second.empty()) fit_mono_adapter(v, second);
    blank(v.colour_memory);

    // The MCGA is built into the PS/2 Model 30 and comes with its model byte.
    if (v.colour == ColourAdapter::mcga) {
        m.config.model = model_ps2_mcga;
        m.memory[MachineState::linear_of(rom_segment, rom_model_offset)] = model_ps2_mcga;
    }
    for (const TableModel& t : table_models)
        if (t.model == m.config.model) set_configuration_table(m, t.model, t.submodel);

    bool ega = ega_class(v);
    uint8_t ega_information = 0, ega_switches = 0, display_data = 0;
    if (ega) {
        v.ega_bios = true;
        v.ega_memory_size = 3;
        ega_information = uint8_t(ega_information_256k | (v.mono_monitor ? ega_information_mono : 0));
        ega_switches = v.mono_monitor ? ega_switches_mono : ega_switches_colour;
        v.rom = {0x55, 0xAA, uint8_t(v.colour == ColourAdapter::vga ? 0x40 : 0x20), 0xE9, 0x5A, 0x0A};
        if (v.colour == ColourAdapter::vga)
            put_rom_text(m, 0x1E, "IBM VGA Compatible BIOS. (C) 1988-1991 Virtual Video Inc.");
        else put_rom_text(m, 0x1E, "Enhanced Graphics Adapter. EGA BIOS (C) 1985 Virtual Video Inc.");
        v.rom_zeros_end = adapter_rom_bytes / 2;
    }
    if (v.colour == ColourAdapter::vga || v.colour == ColourAdapter::mcga)
        display_data = v.mono_monitor ? display_data_mono : display_data_colour;
    m.memory[MachineState::linear_of(bios_data_segment, bda_ega_information)] = ega_information;
    m.memory[MachineState::linear_of(bios_data_segment, bda_ega_switches)] = ega_switches;
    m.memory[MachineState::linear_of(bios_data_segment, bda_video_display_data)] = display_data;
    set_vector(m, video_vector, ega ? adapter_video_entry : system_video_entry);
    set_vector(m, font_vector, ega ? adapter_font : system_font);

    // What the BIOS left at power-on: the primary display in its text mode.
    bool colour_text = v.colour != ColourAdapter::none && !(ega && v.mono_monitor);
    bool mono_text = !colour_text && (v.mono_adapter || ega);
    uint8_t& equipment = m.memory[MachineState::linear_of(bios_data_segment, bda_equipment)];
    equipment = uint8_t((equipment & ~equipment_video_bits) | (colour_text ? equipment_colour_80
                                                               : mono_text ? equipment_mono
                                                                           : 0));
    video_select_mode(m, mono_text ? mono_text_mode : colour_text_mode);
    v.cursor_start = mono_text ? mono_cursor_start : colour_cursor_start;
    v.cursor_end = mono_text ? mono_cursor_end : colour_cursor_end;
    return true;
}

uint8_t video_port_read(MachineState& m, uint16_t port) {
    VideoHardware& v = m.video;
    bool retrace = false;
    if (port == colour_status_port) {
        if (v.colour == ColourAdapter::none || (ega_class(v) && v.ega_in_mono_mapping)) return floating_bus;
        uint8_t bits = timing_bits(v, retrace);
        return v.colour == ColourAdapter::cga ? uint8_t(0xF0 | bits) : bits;
    }
    if (port == mono_status_port) {
        uint8_t value = floating_bus;
        bool ega_here = ega_class(v) && v.ega_in_mono_mapping;
        if (!v.mono_adapter && !ega_here) return value;
        uint8_t bits = timing_bits(v, retrace);
        if (v.mono_adapter) {
            // The Hercules pulls bit 7 low during vertical retrace; an MDA leaves bits 4-7 high.
            value = v.mono_retrace_in_bit7 ? uint8_t(bits | (retrace ? 0x00 : 0x80)) : uint8_t(0xF0 | bits);
        }
        if (ega_here) value &= bits;  // two cards on one port: both drive the bus
        return value;
    }
    return floating_bus;
}

void video_port_write(MachineState& m, uint16_t port, uint8_t value) {
    VideoHardware& v = m.video;
    if (port == hercules_config_port && v.mono_adapter && v.hercules_config_port) v.hercules_config = value;
}

bool video_memory_read(const MachineState& m, uint32_t linear, uint8_t& value) {
    if (linear < video_window_start || linear >= adapter_rom_start + adapter_rom_bytes) return false;
    const VideoHardware& v = m.video;
    value = floating_bus;
    if (linear >= adapter_rom_start) {
        uint32_t offset = linear - adapter_rom_start;
        if (offset < v.rom.size()) value = v.rom[offset];
        else if (offset < v.rom_zeros_end) value = 0x00;
        return true;
    }
    if (!in_text_windows(linear)) return true;
    Decoded d = decode(v, linear);
    if (d.colour) value &= *d.colour;
    if (d.mono) value &= *d.mono;
    return true;
}

bool video_memory_write(MachineState& m, uint32_t linear, uint8_t value) {
    if (linear < video_window_start || linear >= adapter_rom_start + adapter_rom_bytes) return false;
    if (!in_text_windows(linear)) return true;
    Decoded d = decode(m.video, linear);
    if (d.colour) *const_cast<uint8_t*>(d.colour) = value;
    if (d.mono) *const_cast<uint8_t*>(d.mono) = value;
    return true;
}

TextRun video_text_run(const MachineState& m, uint32_t linear, uint32_t bytes) {
    TextRun run;
    if (bytes == 0 || !in_text_windows(linear) || !in_text_windows(linear + bytes - 1)) return run;
    uint32_t offset = linear - mono_window;
    if (offset / text_window_bytes != (offset + bytes - 1) / text_window_bytes) return run;
    const VideoHardware& v = m.video;
    Decoded first = decode(v, linear), last = decode(v, linear + bytes - 1);
    auto one_piece = [bytes](const uint8_t* a, const uint8_t* b) {
        return (a == nullptr) == (b == nullptr) && (!a || b - a == long(bytes - 1));
    };
    if (!one_piece(first.colour, last.colour) || !one_piece(first.mono, last.mono)) return run;
    run.whole = true;
    run.colour = const_cast<uint8_t*>(first.colour);
    run.mono = const_cast<uint8_t*>(first.mono);
    return run;
}

bool video_memory_read_word(const MachineState& m, uint32_t linear, uint16_t& value) {
    if ((linear & 1) != 0 || !in_text_windows(linear)) return false;
    Decoded d = decode(m.video, linear);
    value = uint16_t(floating_bus << 8 | floating_bus);
    for (const uint8_t* at : {d.colour, d.mono})
        if (at) value &= uint16_t(at[1] << 8 | at[0]);
    return true;
}

bool video_memory_write_word(MachineState& m, uint32_t linear, uint16_t value) {
    if ((linear & 1) != 0 || !in_text_windows(linear)) return false;
    Decoded d = decode(m.video, linear);
    for (const uint8_t* at : {d.colour, d.mono})
        if (at) {
            uint8_t* to = const_cast<uint8_t*>(at);
            to[0] = uint8_t(value), to[1] = uint8_t(value >> 8);
        }
    return true;
}

void video_fill_text_window(MachineState& m, uint16_t segment, uint16_t cell) {
    uint32_t window = MachineState::linear_of(segment, 0);
    if (!in_text_windows(window) || (window - mono_window) % text_window_bytes != 0) {
        for (uint32_t offset = 0; offset < text_window_bytes; offset += 2)
            m.write_word(segment, uint16_t(offset), cell);
        return;
    }
    // Each memory the window decodes to lies in it whole (a smaller one
    // repeats) or as the half it starts at: one run of cells from there.
    Decoded d = decode(m.video, window);
    auto fill = [cell](const uint8_t* first, uint32_t memory_bytes) {
        fill_cells(const_cast<uint8_t*>(first), std::min(memory_bytes, text_window_bytes), cell);
    };
    if (d.colour) fill(d.colour, m.video.colour_memory_bytes);
    if (d.mono) fill(d.mono, m.video.mono_memory_bytes);
}

void video_select_mode(MachineState& m, uint8_t mode) {
    VideoHardware& v = m.video;
    v.mode = mode;
    // With a separate monochrome adapter the BIOS drives that one in mode 7;
    // otherwise an EGA or VGA moves its memory and ports to the monochrome places.
    if (ega_class(v)) {
        if (mode == mono_text_mode) {
            if (!v.mono_adapter) v.ega_in_mono_mapping = true;
        } else {
            v.ega_in_mono_mapping = false;
        }
    }
}

uint16_t visible_text_segment(const MachineState& m) {
    return m.video.mode == mono_text_mode ? mono_text_segment : colour_text_segment;
}

bool cursor_shape_visible(uint8_t start, uint8_t end) {
    const uint8_t cursor_off_bit = 0x20, scan_line_mask = 0x1F;
    return !(start & cursor_off_bit) && (start & scan_line_mask) <= (end & scan_line_mask);
}

}  // namespace virtual_pc
