// The display identification and the code it leaves.
#pragma once
#include <stdint.h>
#include "console/adapter_classes.h"

// Whole display codes that have no colour adapter.
constexpr uint16_t code_hercules_alone = class_hercules_alone;
constexpr uint16_t code_mono_alone = 0x00FF;
constexpr uint16_t code_nothing = 0xFFFF;

// Identifies the display hardware once; sets the display code and adapter_class.
void identify_display();
uint16_t display_code();
