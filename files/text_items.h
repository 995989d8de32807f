// Text items read from and written to numbered text files.
#pragma once
#include <stdint.h>
#include "console/text.h"

void read_item(uint16_t number, uint8_t* text_variable);
void read_item(uint16_t number, int16_t& integer_variable);
void write_item(uint16_t number, Text text);
void write_item(uint16_t number, int16_t integer);
