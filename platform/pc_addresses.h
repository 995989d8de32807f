// Fixed addresses, ports and codes of the PC that the launcher and the virtual PC both know.
#pragma once
#include <stdint.h>

// Interrupt vectors the launcher reads or takes over. The table at 0000h
// keeps each one's offset word at number * 4, its segment word after it.
constexpr uint8_t divide_error_vector = 0x00;
constexpr uint8_t video_vector = 0x10;
constexpr uint8_t break_vector = 0x23;
constexpr uint8_t font_vector = 0x43;  // the upper graphics characters
constexpr uint16_t vector_table_segment = 0x0000;
constexpr uint16_t vector_offset_word(uint8_t number) { return uint16_t(number * 4); }
constexpr uint16_t vector_segment_word(uint8_t number) { return uint16_t(number * 4 + 2); }

// Program segment prefix: the segment of the program's environment.
constexpr uint16_t psp_environment = 0x2C;
// A DOS environment's strings take at most 32 KiB.
constexpr uint16_t environment_limit = 0x8000;

// BIOS data area.
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bda_equipment = 0x0010;
// Bits 4-5 of the equipment byte: the display the BIOS drives.
constexpr uint8_t equipment_video_bits = 0x30;
constexpr uint8_t equipment_colour_80 = 0x20;
constexpr uint8_t equipment_mono = 0x30;
constexpr uint16_t bda_shift_state = 0x0017;
constexpr uint16_t bda_ega_information = 0x0087;
constexpr uint16_t bda_video_display_data = 0x0089;
constexpr uint8_t shift_numlock = 0x20;  // bit 5 of the shift state

// ROM BIOS machine-model byte.
constexpr uint16_t rom_segment = 0xF000;
constexpr uint16_t rom_model_offset = 0xFFFE;

// Text pages: 80x25 cells of character and attribute, 4 KiB apart.
constexpr uint16_t mono_text_segment = 0xB000;
constexpr uint16_t colour_text_segment = 0xB800;
constexpr uint8_t text_rows = 25;
constexpr uint8_t text_columns = 80;
constexpr uint16_t text_page_bytes = text_rows * text_columns * 2;  // 4,000
constexpr uint16_t text_page_stride = 0x1000;
constexpr uint16_t blank_cell = 0x0720;  // a space, light grey on black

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
