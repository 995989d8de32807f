// (Stand-in until display identification lands: a VGA.)
#include "console/display.h"

#include "lifecycle/memory_areas.h"

void identify_display() {
    data_area().display.display_code = 0x0004;
    data_area().display.adapter_class = 0x04;
}

uint16_t display_code() { return data_area().display.display_code; }
