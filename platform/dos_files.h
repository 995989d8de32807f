// DOS file services, INT 21h: the contract each backend keeps and the core relies on.
//
// Each call returns the carry flag and AX: on carry AX is the DOS error
// number (platform/dos_errors.h), else the handle or the byte count. Names
// are zero-terminated 8.3 names in the program's own memory, without drive
// or directory; buffers lie in the program's own memory unless far.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

struct DosResult {
    bool carry;
    uint16_t ax;
};

// AH=3Dh access codes (bits 0-2) and sharing modes (bits 4-6), which DOS
// knows from version 3 on; deny-all and deny-write keep other writers out.
constexpr uint8_t dos_access_read = 0x00;
constexpr uint8_t dos_access_write = 0x01;
constexpr uint8_t dos_access_read_write = 0x02;
constexpr uint8_t dos_sharing_deny_all = 0x10;
constexpr uint8_t dos_sharing_deny_write = 0x20;
constexpr uint8_t dos_sharing_deny_none = 0x40;
constexpr uint8_t dos_sharing_version = 3;
// File attributes (AH=3Ch, AH=5Bh, AX=4300h): a plain file is archive.
constexpr uint16_t dos_attribute_read_only = 0x01;
constexpr uint16_t dos_attribute_hidden = 0x02;
constexpr uint16_t dos_attribute_system = 0x04;
constexpr uint16_t dos_attribute_archive = 0x20;

// AH=30h: AL, the major version; 0 on DOS 1. From 3 on the core asks for
// sharing modes (deny none) when it opens a file. Cannot fail.
uint8_t dos_get_version_major();

// AX=4300h. The file's attributes (CX); 0 where DOS cannot give them (02h
// missing, 03h path not found), which leaves the decision to the open. Some
// engines let an open for writing through on a read-only file, so the core
// asks this first.
uint16_t dos_get_attributes(const char* name);

// AH=3Dh. Opens an existing file; never creates one, never waits for a
// device or pipe. On failure: 02h when the file is missing (the core then
// creates it with AH=5Bh, for read-write only, and on no other error, so a
// refused file is never truncated), 03h path not found, 04h no handle left,
// 05h access denied (read-only file for writing, a directory, a device or
// pipe, a link that leads nowhere), 20h sharing violation, 0Ch invalid
// access code (the core passes over it; before DOS 3, any sharing mode).
// Sharing mode deny-write (20h) or deny-all (10h) keeps other writers out
// while the handle is open; where several programs run at once, the open
// waits a while for the one that has the file, then gives 20h.
DosResult dos_open_file(const char* name, uint8_t access);

// AH=3Ch. Creates the file, or truncates an existing one to 0 bytes. On
// failure: 03h, 04h, or 05h for a read-only file, a directory or a full root.
DosResult dos_create_file(const char* name, uint16_t attributes);

// AH=5Bh, DOS 3 and later. Creates a new file; a name that is taken (a
// file, a directory, a link) gives 50h, and nothing is followed to make it.
// Else as AH=3Ch. `replacing` (0: none) is a handle on the file the new one
// is to take the place of (replace_file). On DOS, whose files have no
// owners, modes or links, it asks nothing more. On a host whose files have
// them, the new file gets that file's owner, group, extended attributes
// (its ACL among them) and mode (set bits and all, at the close, after the
// writes), or is refused (05h) when a rename could not keep them (another
// owner, a hard link, a file elsewhere, an attribute that cannot be set);
// the core then rewrites the file in place. DOS 2 does not
// know the function: it gives AL=00h without carry and makes nothing, so the
// core does not call it there.
DosResult dos_create_new_file(const char* name, uint16_t attributes, uint16_t replacing);

// AX=4200h. Moves to offset from the start; beyond the end is allowed and not
// an error. Fails on a bad handle (06h), or where the device refuses; the
// core then reads and writes nothing there.
DosResult dos_seek_from_start(uint16_t handle, uint32_t offset);

// AH=3Fh. Reads up to count bytes at the position, which moves past them.
// Fewer than count (0 at the end) is the end of the file, not an error: the
// core takes what came and treats the rest as end of file. On carry nothing
// was read (05h for a file opened for writing, 06h a bad handle): the core
// records a Fatal Network error.
DosResult dos_read_file(uint16_t handle, void* buffer, uint16_t count);
// The same into any segment; used to load images straight into video memory.
DosResult dos_read_file_far(uint16_t handle, FarAddress buffer, uint16_t count);

// AH=40h. Writes count bytes at the position. Fewer than count is a full disk
// (the core records Disk Full); carry is a refusal (05h, 06h or another), on
// which the core records a Fatal Network error. A count of 0 cuts the file
// at the position.
DosResult dos_write_file(uint16_t handle, const void* buffer, uint16_t count);

// AH=3Eh. Carry (06h) for a handle that was not open; the core records it
// as File Not Found. A file written through the handle is on the disk once
// the close returns.
DosResult dos_close_file(uint16_t handle);

// AH=41h. On failure: 02h missing, 03h path, 05h read-only, a directory or
// (where there are any) a link.
DosResult dos_delete_file(const char* name);
