// Display identification: the adapter classes and the second monochrome adapter.
#include "console/display.h"

#include "console/display_state.h"
#include "platform/bios_system.h"
#include "platform/bios_video.h"
#include "platform/machine.h"
#include "platform/pc_addresses.h"

namespace {

// How the BIOS answers build on the class numbers.
constexpr uint8_t class_monochrome_step = 1;  // the same class on a monochrome monitor
constexpr uint8_t class_vga_step = 3;         // EGA class to VGA class
static_assert(class_ega + class_monochrome_step == class_ega_mono &&
              class_vga + class_monochrome_step == class_vga_mono &&
              class_mcga + class_monochrome_step == class_mcga_mono && class_ega + class_vga_step == class_vga);
constexpr uint8_t no_class = 0xFF;

// INT 15h C0h.
constexpr uint8_t table_present = 0x00;
constexpr uint16_t table_model = 2;
constexpr uint16_t table_submodel = 3;
constexpr uint8_t model_ps2_vga = 0xF8;  // PS/2 with a built-in VGA
constexpr uint8_t model_at = 0xFC;       // with submodels 04h-7Fh: a built-in VGA
constexpr uint8_t first_vga_submodel = 0x04;
constexpr uint8_t last_vga_submodel = 0x7F;

// INT 10h AH=12h BL=10h.
constexpr uint8_t ega_memory_256k = 3;

// BIOS data area.
constexpr uint8_t display_data_mono = 0x04;

constexpr uint16_t system_rom_segment = 0xE000;

constexpr uint16_t last_rom_text_start = 0x100;
constexpr uint8_t rom_text_length = 3;
constexpr uint8_t text_ega[rom_text_length] = {'E', 'G', 'A'};
constexpr uint8_t text_vga[rom_text_length] = {'V', 'G', 'A'};
constexpr uint8_t text_ibm[rom_text_length] = {'I', 'B', 'M'};

constexpr uint8_t no_answer = 0xFF;
constexpr uint8_t hercules_retrace_bit = 0x80;
constexpr uint16_t retrace_rounds = 256;  // of 256 reads each
constexpr uint16_t reads_per_round = 256;
constexpr uint8_t hercules_full = 0x03;  // both pages, graphics allowed
constexpr uint8_t hercules_half = 0x01;  // first page only: the colour adapter keeps B800h

constexpr uint16_t wrap_low = 0x3FFF;
constexpr uint16_t wrap_high = 0x7FFF;

bool rom_text_found(const uint8_t* letters) {
    for (uint16_t start = 0; start <= last_rom_text_start; ++start) {
        uint8_t i = 0;
        while (i < rom_text_length && memory_read_byte(adapter_rom_segment, uint16_t(start + i)) == letters[i]) ++i;
        if (i == rom_text_length) return true;
    }
    return false;
}

bool port_answers(uint16_t port) { return port_read(port) != no_answer; }

bool in_rom(uint16_t segment) { return segment == adapter_rom_segment || segment == system_rom_segment; }

uint8_t ps2_class() {
    ConfigurationTable t = bios_read_configuration_table();
    if (t.status != table_present) return no_class;
    uint8_t model = memory_read_byte(t.table.segment, uint16_t(t.table.offset + table_model));
    uint8_t submodel = memory_read_byte(t.table.segment, uint16_t(t.table.offset + table_submodel));
    uint8_t found = no_class;
    if (model == model_ps2_mcga) found = class_mcga;
    else if (model == model_ps2_vga) found = class_vga;
    else if (model == model_at && submodel >= first_vga_submodel && submodel <= last_vga_submodel) found = class_vga;
    if (found == no_class) return no_class;
    if (memory_read_byte(bios_data_segment, bda_video_display_data) & display_data_mono)
        found = uint8_t(found + class_monochrome_step);
    return found;
}

uint8_t ega_bios_class() {
    EgaInformation info = bios_read_ega_information();
    if (info.bh != ega_information_marker) return info.bl >= ega_memory_256k ? class_vga : class_ega;
    uint8_t bits = memory_read_byte(bios_data_segment, bda_ega_information);
    if (bits == 0) return no_class;
    uint8_t found = class_ega;
    if (bits & ega_information_mono) found = uint8_t(found + class_monochrome_step);
    if ((bits & ega_information_256k) == ega_information_256k) found = uint8_t(found + class_vga_step);
    return found;
}

// The tests in their order; the first that succeeds names the class.
uint8_t main_display_class() {
    uint8_t found = ps2_class();
    if (found != no_class) return found;
    if (rom_text_found(text_ega)) return class_ega;
    if (rom_text_found(text_vga)) return class_vga;
    found = ega_bios_class();
    if (found != no_class) return found;
    if (rom_text_found(text_ibm)) return class_ega;
    if (in_rom(memory_read_word(vector_table_segment, vector_segment_word(font_vector)))) return class_ega;
    if (in_rom(memory_read_word(vector_table_segment, vector_segment_word(video_vector)))) return class_ega;
    if (port_answers(colour_status_port)) return class_colour;
    return no_class;
}

// The Hercules retrace bit moves, and its memory does not repeat every 16 KiB.
bool hercules_present() {
    uint8_t first = port_read(mono_status_port) & hercules_retrace_bit;
    bool moved = false;
    for (uint16_t round = 0; round < retrace_rounds && !moved; ++round)
        for (uint16_t n = 0; n < reads_per_round && !moved; ++n)
            moved = (port_read(mono_status_port) & hercules_retrace_bit) != first;
    if (!moved) return false;
    uint8_t high = memory_read_byte(mono_text_segment, wrap_high);
    uint8_t low = memory_read_byte(mono_text_segment, wrap_low);
    memory_write_byte(mono_text_segment, wrap_low, uint8_t(low + 1));
    bool wraps = memory_read_byte(mono_text_segment, wrap_high) != high;
    memory_write_byte(mono_text_segment, wrap_low, low);
    return !wraps;
}

}  // namespace

void identify_display() {
    uint8_t found = main_display_class();
    uint16_t code;
    if (found == no_class) {
        if (!port_answers(mono_status_port)) {
            code = code_nothing;
        } else if (hercules_present()) {
            code = code_hercules_alone;
            port_write(hercules_config_port, hercules_full);
        } else {
            code = code_mono_alone;
        }
    } else {
        code = found;
        if (port_answers(mono_status_port)) {
            if (hercules_present()) {
                code = uint16_t(code + second_hercules);
                port_write(hercules_config_port, hercules_half);
            } else {
                code = uint16_t(code + second_mono);
            }
        }
    }
    DisplayState& display = display_state();
    display.display_code = code;
    display.adapter_class = uint8_t(code & class_bits);
}

uint16_t display_code() { return display_state().display_code; }
