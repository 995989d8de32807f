// The display record: the display code and the adapter class; the console's
// first part of the data area, behind the file table's.
#pragma once
#include <stdint.h>
#include "files/file_slot.h"

struct DisplayState {
    uint16_t display_code;
    uint8_t adapter_class;  // low byte of the code AND 0Fh
};

constexpr uint16_t display_state_offset = part_after<FileTable, DisplayState>(file_table_offset);
inline DisplayState& display_state() { return data_area_part<DisplayState>(display_state_offset); }
