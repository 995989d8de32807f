// The error record: code, file, and where the trap goes.
#pragma once
#include <stdint.h>

using ErrorHandler = void (*)();

enum class TrapTarget : uint8_t { default_report, handler, ignore };

struct ErrorState {
    uint8_t code;  // 0 none, 1-17
    uint8_t file;  // current_file when recorded; 0 for the image load
    TrapTarget target;
    ErrorHandler handler;
};
