// (Stand-in until the file services land: every open fails as for a missing file.)
#include "files/file_table.h"

#include "files/error_trap.h"
#include "lifecycle/memory_areas.h"

void open_file(uint16_t number, Text, FileMode) {
    if (error_pending()) return;
    data_area().files.current_file = uint8_t(number);
    set_error(error_file_not_found);
}
void close_file(uint16_t) { check_error(); }
void close_all_files() {}
uint8_t read_byte(uint16_t) { return 0; }
void write_byte(uint16_t, uint8_t) {}
const char* dos_name(Text) { return data_area().files.name; }
