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

// DOS handles, for the file layer's own steps. What DOS does with a write
// is judged here alone: refused, code 17 ("Fatal Network"); short, code 2
// ("Disk Full"). True when every byte went to the file.
bool write_whole(uint16_t handle, const uint8_t* bytes, uint16_t count);
// The same at `offset` from the start; a failed seek is code 17, as the
// write would land elsewhere. A count of 0 cuts the file there.
bool write_at(uint16_t handle, uint32_t offset, const uint8_t* bytes, uint16_t count);
// A refused close is code 3 ("File Not Found"); true when the handle closed.
bool close_handle(uint16_t handle);
