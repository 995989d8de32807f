// PC BIOS system services: configuration table, memory size, keyboard shift state.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

struct ConfigurationTable {
    uint8_t status;     // AH: 0 when the table exists
    FarAddress table;   // ES:BX; model byte at +2, submodel at +3
};

ConfigurationTable bios_read_configuration_table();  // INT 15h AH=C0h
uint16_t bios_read_memory_size();                    // INT 12h: AX, KB
uint16_t bios_read_shift_state();                    // INT 16h AX=0202h: AX
