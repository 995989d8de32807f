// The display identification and the code it leaves.
#pragma once
#include <stdint.h>

// Whole display codes that have no colour adapter.
constexpr uint16_t code_hercules_alone = 0x0003;
constexpr uint16_t code_mono_alone = 0x00FF;
constexpr uint16_t code_nothing = 0xFFFF;
constexpr uint8_t class_bits = 0x0F;  // the adapter class: the low byte's low four bits

// Identifies the display hardware once; sets the display code and adapter_class.
void identify_display();
uint16_t display_code();
