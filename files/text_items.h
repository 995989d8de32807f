// Text items read from and written to numbered text files.
#pragma once
#include <stdint.h>
#include "console/text.h"

void read_item(uint16_t number, uint8_t* text_variable);
void read_item(uint16_t number, int16_t& integer_variable);
void write_item(uint16_t number, Text text);
void write_item(uint16_t number, int16_t integer);

// Item lines built in memory, byte for byte as write_item puts them into
// the file: for contents written in one piece. Each puts its line at `at`
// and gives the end.
uint8_t* put_item(uint8_t* at, Text text);
uint8_t* put_item(uint8_t* at, int16_t integer);
// Fills the last 128-byte record with end-of-file bytes from end on, as the
// close of an output file does; the length from start.
uint16_t end_item_lines(const uint8_t* start, uint8_t* end);
