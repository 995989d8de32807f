// Numbered files: open, close, byte reads and writes.
#pragma once
#include <stdint.h>
#include "console/text.h"
#include "files/file_slot.h"

void open_file(uint16_t number, Text name, FileMode mode);
void close_file(uint16_t number);
// The slot closed without closing its DOS handle, which the caller then
// owns; 0 when the slot is not open.
uint16_t hand_over_file(uint16_t number);
void close_all_files();
uint8_t read_byte(uint16_t number);
void write_byte(uint16_t number, uint8_t byte);
// The name as DOS takes it: zero-terminated, in the data area.
const char* dos_name(Text name);
