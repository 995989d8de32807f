// INT 21h file services.
#include "platform/dos_files.h"

#include "platform/dos_errors.h"
#include "platform/pc/registers.h"

namespace {
constexpr uint8_t get_version = 0x30;
constexpr uint8_t create = 0x3C;
constexpr uint8_t open = 0x3D;
constexpr uint8_t close = 0x3E;
constexpr uint8_t read = 0x3F;
constexpr uint8_t write = 0x40;
constexpr uint8_t remove = 0x41;
constexpr uint16_t seek_from_start = 0x4200;
constexpr uint8_t create_new = 0x5B;
constexpr uint16_t get_attributes = 0x4300;
constexpr uint8_t access_bits = 0x07;

// DOS clears the carry of every file service that succeeds: set, as it went
// in, it is a failure.
DosResult result(const Registers& r) { return {carry(r), r.ax}; }

DosResult dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return result(call(interrupt::dos, ax, bx, cx, dx));
}

DosResult transfer(uint8_t ah, uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    prepare(high(ah), handle, count, offset).ds = segment;
    return result(issue(interrupt::dos));
}
}  // namespace

uint8_t dos_get_version_major() { return call(interrupt::dos, high(get_version)).al; }

// CX goes in as 0 and comes back so on carry.
uint16_t dos_get_attributes(const char* name) {
    return call(interrupt::dos, get_attributes, 0, 0, near_offset(name)).cx;
}

// Some engines (DOSBox) open a read-only file for writing: refused here as DOS refuses it.
DosResult dos_open_file(const char* name, uint8_t access) {
    if ((access & access_bits) != dos_access_read && (dos_get_attributes(name) & dos_attribute_read_only))
        return {true, dos_error_access_denied};
    return dos(pair(open, access), 0, 0, near_offset(name));
}

DosResult dos_create_file(const char* name, uint16_t attributes) {
    return dos(high(create), 0, attributes, near_offset(name));
}

// DOS files have no owners, modes or links to keep: `replacing` asks nothing more.
DosResult dos_create_new_file(const char* name, uint16_t attributes, uint16_t) {
    return dos(high(create_new), 0, attributes, near_offset(name));
}

DosResult dos_seek_from_start(uint16_t handle, uint32_t offset) {
    return dos(seek_from_start, handle, static_cast<uint16_t>(offset >> 16), static_cast<uint16_t>(offset));
}

DosResult dos_read_file(uint16_t handle, void* buffer, uint16_t count) {
    return transfer(read, handle, program_segment(), near_offset(buffer), count);
}

DosResult dos_read_file_far(uint16_t handle, FarAddress buffer, uint16_t count) {
    return transfer(read, handle, buffer.segment, buffer.offset, count);
}

DosResult dos_write_file(uint16_t handle, const void* buffer, uint16_t count) {
    return transfer(write, handle, program_segment(), near_offset(buffer), count);
}

DosResult dos_close_file(uint16_t handle) { return dos(high(close), handle); }

DosResult dos_delete_file(const char* name) { return dos(high(remove), 0, 0, near_offset(name)); }
