// INT 12h, INT 15h C0h and INT 16h 02h on the virtual PC.
#include "platform/bios_system.h"

#include "platform/virtual/machine.h"

using namespace virtual_pc;

ConfigurationTable bios_read_configuration_table() {
    Machine& m = machine();
    m.log("INT 15h AH=C0h");
    if (!m.video.configuration_table) return {0x86, {0, 0}};
    return {0x00, configuration_table_address};
}

uint16_t bios_read_memory_size() {
    Machine& m = machine();
    m.log("INT 12h");
    return m.memory_kb;
}

uint16_t bios_read_shift_state() {
    Machine& m = machine();
    m.log("INT 16h AX=0202h");
    return uint16_t(m.shift_state_high << 8 | m.read(bios_data_segment, bda_shift_state));
}
