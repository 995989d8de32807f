// Text items read from and written to numbered text files.
#pragma once
#include <stdint.h>
#include "console/text.h"

void read_item(uint16_t number, uint8_t* text_variable);
void read_item(uint16_t number, int16_t& integer_variable);
void write_item(uint16_t number, Text text);
void write_item(uint16_t number, int16_t integer);
// The integer's item text, as write_item puts it before the line end: a
// sign character (a space for 0 and up), the digits, a space. Its length.
uint8_t integer_text(int16_t integer, uint8_t* out);
