// Code page 437 characters as UTF-8.
#pragma once
#include <cstdint>

// The UTF-8 form of a code page 437 character, as the PC shows it.
const char* cp437_to_utf8(uint8_t character);
// Its Unicode code point.
char32_t cp437_code_point(uint8_t character);
