// The replace on DOS: close, delete, rename (INT 21h AH=3Eh, 41h, 56h).
#include "platform/file_replace.h"

#include "platform/dos_errors.h"
#include "platform/pc/registers.h"

namespace {
constexpr uint8_t rename = 0x56;
}

// DOS has no atomic replace: the held handle is closed, since a file that is
// open must not be deleted; the target goes (already gone is fine), then the rename.
DosResult replace_file(const char* from, const char* to, uint16_t held) {
    if (held) dos_close_file(held);
    DosResult removed = dos_delete_file(to);
    if (removed.carry && removed.ax != dos_error_file_not_found) return removed;
    prepare(high(rename), 0, 0, near_offset(from)).di = near_offset(to);  // ES:DI, ES = DS
    const Registers& r = issue(interrupt::dos);
    return {carry(r), r.ax};  // the carry cleared by DOS on success
}
