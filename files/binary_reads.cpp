// (Stand-in until binary reads land.)
#include "files/binary_reads.h"

#include "lifecycle/memory_areas.h"
#include "platform/program.h"

void read_chars(uint16_t, uint16_t, uint8_t*) {}
void read_word(uint16_t, uint16_t&) {}
FarAddress work_area_address() { return {work_area_offset, data_area().program.data_segment}; }
