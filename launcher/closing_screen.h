// What of QTV.SCR the closing screen copies into the text page.
#pragma once
#include <stdint.h>

// The copy is sound only for an even length that stays inside the text page
// (and so inside the work area); anything else is a damaged file.
bool closing_image_fits(uint16_t offset, uint16_t length);
