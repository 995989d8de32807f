#pragma once
// Fixed addresses of the PC that the launcher and the virtual PC both know.
#include <stdint.h>

// BIOS data area.
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bda_equipment = 0x0010;
constexpr uint16_t bda_shift_state = 0x0017;
constexpr uint16_t bda_ega_information = 0x0087;
constexpr uint16_t bda_video_display_data = 0x0089;
constexpr uint8_t shift_numlock = 0x20;  // bit 5 of the shift state

// ROM BIOS machine-model byte.
constexpr uint16_t rom_segment = 0xF000;
constexpr uint16_t rom_model_offset = 0xFFFE;

// Text pages.
constexpr uint16_t mono_text_segment = 0xB000;
constexpr uint16_t colour_text_segment = 0xB800;
