// PC BIOS system services: configuration table, memory size, shift state, and what each gives.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

struct ConfigurationTable {
    uint8_t status;    // AH: 0 when the table exists
    FarAddress table;  // ES:BX; model byte at +2, submodel at +3
};

// INT 15h AH=C0h. A status other than 0 means no table, and table is not to
// be read: the core then finds no built-in adapter from it.
ConfigurationTable bios_read_configuration_table();
// INT 12h: AX, the conventional memory in KB. Cannot fail.
uint16_t bios_read_memory_size();
// INT 16h AX=0202h: AX, the shift state (AL as at 0040:0017h). Cannot fail.
uint16_t bios_read_shift_state();
