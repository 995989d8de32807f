#pragma once
#include <stdint.h>

// Identifies the display hardware once; sets the display code and adapter_class.
void identify_display();
uint16_t display_code();
