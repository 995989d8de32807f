// The launcher's variables: nine numbers, the last part of the data area,
// and three texts, which fill the string area.
#pragma once
#include <stdint.h>
#include "lifecycle/program_state.h"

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

constexpr uint16_t launcher_variables_offset = part_after<RunScratch, LauncherVariables>(run_scratch_offset);
inline LauncherVariables& launcher_variables() { return data_area_part<LauncherVariables>(launcher_variables_offset); }

// The launcher's text variables, empty at start-up.
struct LauncherTexts {
    uint8_t scratch_text[256];
    uint8_t first_line[256];
    uint8_t signature_text[256];
};
static_assert(sizeof(LauncherTexts) == string_area_bytes, "three text variables fill the string area");
inline LauncherTexts& launcher_texts() { return *reinterpret_cast<LauncherTexts*>(string_area()); }
