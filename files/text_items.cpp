// (Stand-in until the file services land.)
#include "files/text_items.h"

void read_item(uint16_t, uint8_t*) {}
void read_item(uint16_t, int16_t&) {}
void write_item(uint16_t, Text) {}
void write_item(uint16_t, int16_t) {}
