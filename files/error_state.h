// The error record: code, file, and where the trap goes; the first part of
// the data area, the lowest layer's.
#pragma once
#include <stdint.h>
#include "memory/memory_areas.h"

using ErrorHandler = void (*)();

enum class TrapTarget : uint8_t { default_report, handler, ignore };

struct ErrorState {
    uint8_t code;  // 0 none, 1-17
    uint8_t file;  // current_file when recorded; 0 for the image load
    TrapTarget target;
    // The number of the file that the latest file operation selected: the
    // one an error recorded now concerns.
    uint8_t current_file;
    ErrorHandler handler;
};

constexpr uint16_t error_state_offset = 0;
inline ErrorState& error_state() { return data_area_part<ErrorState>(error_state_offset); }
