// INT 12h, INT 15h C0h and INT 16h 02h on the virtual PC.
#include "platform/bios_system.h"

#include "platform/virtual/machine_state.h"

using namespace virtual_pc;

ConfigurationTable bios_read_configuration_table() {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::read_configuration_table, {});
    ConfigurationTable table{0x00, configuration_table_address};
    if (!m.video.configuration_table) table = {0x86, {0, 0}};
    m.seam.returned(call, table.status);
    return table;
}

uint16_t bios_read_memory_size() {
    MachineState& m = machine();
    m.seam.returned(m.seam.record(Call::read_memory_size, {}), m.memory_kb);
    return m.memory_kb;
}

uint16_t bios_read_shift_state() {
    MachineState& m = machine();
    size_t call = m.seam.record(Call::read_shift_state, {});
    uint16_t state = uint16_t(m.shift_state_high << 8 | m.read(bios_data_segment, bda_shift_state));
    m.seam.returned(call, state);
    return state;
}
