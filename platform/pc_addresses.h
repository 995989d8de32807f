// Fixed addresses, ports and codes of the PC that the launcher and the virtual PC both know.
#pragma once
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

// Video adapter ROM, whose text names an EGA or VGA.
constexpr uint16_t adapter_rom_segment = 0xC000;

// BIOS video modes: the 80x25 text modes, and the bit that keeps the memory.
constexpr uint8_t colour_text_mode = 3;
constexpr uint8_t mono_text_mode = 7;
constexpr uint8_t video_mode_no_clear = 0x80;

// CRT status ports (bit 3 vertical retrace on colour, bit 7 on a Hercules)
// and the Hercules configuration port.
constexpr uint16_t colour_status_port = 0x3DA;
constexpr uint16_t mono_status_port = 0x3BA;
constexpr uint16_t hercules_config_port = 0x3BF;

// INT 10h AH=12h BL=10h: BH keeps this marker when no EGA BIOS answers.
constexpr uint8_t ega_information_marker = 0x55;
// EGA information byte (BIOS data 87h): a monochrome monitor, 256 KiB of memory.
constexpr uint8_t ega_information_mono = 0x02;
constexpr uint8_t ega_information_256k = 0x60;

// Machine-model byte of a PS/2 with a built-in MCGA.
constexpr uint8_t model_ps2_mcga = 0xFA;
