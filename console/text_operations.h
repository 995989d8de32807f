// Text operations on length-prefixed texts.
#pragma once
#include <stdint.h>
#include "console/text.h"

Text binary_text(uint16_t value);
Text right_part(Text text, uint16_t count);
Text left_part(Text text, uint16_t count);
int16_t texts_equal(Text a, Text b);  // -1 true, 0 false
uint16_t text_length(Text text);
// Copies a text into a text variable.
void copy_text(uint8_t* target, Text source);
