// Binary reads from numbered files.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

void read_chars(uint16_t file, uint16_t count, uint8_t* target);
void read_word(uint16_t file, uint16_t& target);
FarAddress work_area_address();
