// The launcher's numeric variables.
#pragma once
#include <stdint.h>

// The launcher's nine numeric variables, 0 at start-up.
struct LauncherVariables {
    uint16_t display_code_copy;
    uint16_t numlock_was_on;
    int16_t launched_flag;
    int16_t machine_model;
    uint16_t screen_offset;
    uint16_t image_length;
    uint16_t buffer_offset;
    uint16_t buffer_segment;
    uint16_t copy_index;
};

LauncherVariables& launcher_variables();
