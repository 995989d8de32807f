// Loading an image file (a BSAVE header, then the bytes) into memory at a far address.
// straight to the caller's address. No file slot is used.
#include "files/image_load.h"

#include "files/binary_reads.h"
#include "files/error_trap.h"
#include "files/file_slot.h"
#include "files/file_table.h"
#include "platform/dos_files.h"

namespace {

// Bytes from the destination to the end of the work area, where images go;
// a destination elsewhere is the caller's to bound.
uint16_t room_at(uint16_t segment, uint16_t offset) {
    FarAddress area = work_area_address();
    uint16_t end = static_cast<uint16_t>(area.offset + work_area_bytes);
    if (segment != area.segment || offset < area.offset || offset > end) return 0xFFFF;
    return static_cast<uint16_t>(end - offset);
}

// The header is read into the name buffer: the stack is small, and the name
// is no longer needed once the file is open.
ImageHeader& header_area() { return *reinterpret_cast<ImageHeader*>(file_table().name); }

// True when the image was placed; the handle stays open either way.
bool read_image(uint16_t handle, uint16_t segment, uint16_t offset) {
    ImageHeader& header = header_area();
    DosResult r = dos_read_file(handle, &header, sizeof header);
    if (r.carry) {
        record_refusal(r.ax);
        return false;
    }
    if (r.ax < sizeof header) {
        set_error(error_end_of_file);
        return false;
    }
    if (header.signature != image_signature) {
        set_error(error_disk);
        return false;
    }
    uint16_t length = header.length;
    if (length > room_at(segment, offset)) {
        set_error(error_disk);
        return false;
    }
    if (length == 0) return true;
    r = dos_read_file_far(handle, FarAddress{offset, segment}, length);
    if (r.carry) {
        record_refusal(r.ax);
        return false;
    }
    if (r.ax < length) {
        set_error(error_end_of_file);
        return false;
    }
    return true;
}

}  // namespace

void load_image(Text name, uint16_t segment, uint16_t offset) {
    if (error_pending()) return;
    error_state().current_file = 0;
    DosResult opened = dos_open_file(dos_name(name), dos_access_read);
    if (opened.carry) {
        record_refusal(opened.ax);
    } else if (read_image(opened.ax, segment, offset)) {
        DosResult closed = dos_close_file(opened.ax);
        if (closed.carry) record_refusal(closed.ax);
    } else {
        dos_close_file(opened.ax);  // the handle goes back; the first failure is the one reported
    }
    check_error();
}
