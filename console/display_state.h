// The display record: the display code and the adapter class.
#pragma once
#include <stdint.h>

struct DisplayState {
    uint16_t display_code;
    uint8_t adapter_class;  // low byte of the code AND 0Fh
};
