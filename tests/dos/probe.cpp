// PROBE OUTFILE: appends to OUTFILE what tells one emulated machine from
// another: the ROM model byte, the system configuration table, the display
// combination, the EGA BIOS answer, the VESA BIOS answer and whether the
// monochrome status port shows a Hercules retrace bit.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

struct __attribute__((packed)) Record {
    char magic[4];
    uint8_t model;                 // F000:FFFE
    uint8_t configuration_failed;  // INT 15h AH=C0h: carry or AH nonzero
    uint8_t table_model, table_submodel;
    uint8_t combination_function;  // INT 10h AX=1A00h: AL, 1Ah when supported
    uint8_t combination_active;    // BL
    uint8_t ega_bh, ega_bl;        // INT 10h AH=12h BL=10h, BH=55h beforehand
    uint16_t vesa_status;          // INT 10h AX=4F00h: AX, 004Fh when supported
    char vesa_signature[4];
    uint16_t retrace_changes;  // changes of bit 7 of port 3BAh over the reads
};
static_assert(sizeof(Record) == 20, "the host reads 20 bytes");

constexpr uint16_t system_configuration = 0xC000;
constexpr uint16_t display_combination = 0x1A00;
constexpr uint16_t ega_information = 0x1200;
constexpr uint16_t ega_information_request = 0x5510;  // BH marker 55h, BL 10h
constexpr uint16_t vesa_information = 0x4F00;
constexpr uint8_t hercules_retrace_bit = 0x80;
constexpr uint16_t retrace_reads = 0x8000;

}  // namespace

uint8_t tool_main() {
    static char out_name[80];
    static Record record;
    static uint8_t vesa_block[512];
    Tail tail;
    if (!tail.next_word(out_name, sizeof out_name)) return 1;

    record.magic[0] = 'P', record.magic[1] = 'R', record.magic[2] = 'O', record.magic[3] = 'B';
    record.model = memory_read_byte(rom_segment, rom_model_offset);

    Registers& table = call(interrupt::system, system_configuration);
    record.configuration_failed = carry(table) || table.ah != 0;
    if (!record.configuration_failed) {
        record.table_model = memory_read_byte(table.es, static_cast<uint16_t>(table.bx + 2));
        record.table_submodel = memory_read_byte(table.es, static_cast<uint16_t>(table.bx + 3));
    }

    Registers& combination = call(interrupt::video, display_combination);
    record.combination_function = combination.al;
    record.combination_active = combination.bl;

    Registers& ega = call(interrupt::video, ega_information, ega_information_request);
    record.ega_bh = ega.bh;
    record.ega_bl = ega.bl;

    Registers& vesa = prepare(vesa_information);
    vesa.edi = near_offset(vesa_block);
    issue(interrupt::video);
    record.vesa_status = vesa.ax;
    for (uint8_t i = 0; i < 4; ++i) record.vesa_signature[i] = char(vesa_block[i]);

    uint8_t last = port_read(mono_status_port) & hercules_retrace_bit;
    for (uint16_t i = 0; i < retrace_reads; ++i) {
        uint8_t now = port_read(mono_status_port) & hercules_retrace_bit;
        if (now != last) ++record.retrace_changes;
        last = now;
    }

    uint16_t handle = open_for_append(out_name);
    if (handle == 0) return 2;
    write(handle, &record, sizeof record);
    close(handle);
    return 0;
}
