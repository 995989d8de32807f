// How much conventional memory the launcher needs on the virtual PC: the
// virtual DOS loads it at 0800h, as large as QTV.COM is (its link map), and
// the areas and the stack follow.
#pragma once
#include <stdint.h>

#include "launcher_image.h"
#include "memory/memory_areas.h"
#include "platform/virtual/machine_state.h"

// The paragraph above the stack; one more must be there, so the need is the
// KB that holds it and one beyond.
constexpr uint16_t stack_top_segment = virtual_pc::launcher_psp_segment + launcher_image_paragraphs +
                                       data_area_paragraphs + string_area_paragraphs + work_area_paragraphs +
                                       stack_paragraphs;
constexpr uint16_t needed_kb = (stack_top_segment + 1) / 64 + 1;
