// INT 21h file services on the virtual PC. (First stand-in: every file is missing.)
#include "platform/dos_files.h"

#include "platform/virtual/machine.h"

using namespace virtual_pc;

uint8_t dos_get_version_major() { return machine().dos_version_major; }
DosResult dos_open_file(const char*, uint8_t) { return {true, 2}; }
DosResult dos_create_file(const char*, uint16_t) { return {true, 5}; }
DosResult dos_seek_from_start(uint16_t, uint32_t) { return {true, 6}; }
DosResult dos_read_file(uint16_t, void*, uint16_t) { return {true, 6}; }
DosResult dos_read_file_far(uint16_t, FarAddress, uint16_t) { return {true, 6}; }
DosResult dos_write_file(uint16_t, const void*, uint16_t) { return {true, 6}; }
DosResult dos_close_file(uint16_t) { return {true, 6}; }
DosResult dos_delete_file(const char*) { return {true, 2}; }
DosResult dos_replace_file(const char*, const char*) { return {true, 2}; }
