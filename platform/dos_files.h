// DOS file services, INT 21h. Each returns the carry flag and AX:
// on carry AX is the DOS error number, else the handle or byte count.
// Names are zero-terminated, without drive or directory.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

struct DosResult {
    bool carry;
    uint16_t ax;
};

uint8_t dos_get_version_major();                                       // AH=30h: AL
DosResult dos_open_file(const char* name, uint8_t access);             // AH=3Dh
DosResult dos_create_file(const char* name, uint16_t attributes);      // AH=3Ch
DosResult dos_seek_from_start(uint16_t handle, uint32_t offset);       // AX=4200h
DosResult dos_read_file(uint16_t handle, void* buffer, uint16_t count);             // AH=3Fh
DosResult dos_read_file_far(uint16_t handle, FarAddress buffer, uint16_t count);    // AH=3Fh
DosResult dos_write_file(uint16_t handle, const void* buffer, uint16_t count);      // AH=40h
DosResult dos_close_file(uint16_t handle);                             // AH=3Eh
DosResult dos_delete_file(const char* name);                           // AH=41h
// Puts `from` in place of `to`: an atomic rename where the system has one,
// else delete `to` (AH=41h) and rename (AH=56h).
DosResult dos_replace_file(const char* from, const char* to);
