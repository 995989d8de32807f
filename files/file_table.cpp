// Numbered files through 128-byte block buffers.
#include "files/file_table.h"

#include "files/error_trap.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"

namespace {

// The slot of a file number 1 to 4, made current; else code 6 and null.
FileSlot* select_slot(uint16_t number) {
    if (number == 0 || number > file_count) {
        set_error(error_bad_file_number);
        return nullptr;
    }
    error_state().current_file = static_cast<uint8_t>(number);
    return &file_table().slots[number - 1];
}

void fill_end_of_file(FileSlot& slot, uint8_t from) {
    for (uint8_t i = from; i < block_size; ++i) slot.buffer[i] = end_of_file_byte;
}

// A seek that fails is a failed read or write: the block is never taken
// from or put elsewhere in the file.
void load_block(FileSlot& slot) {
    slot.flags = static_cast<uint8_t>((slot.flags & ~flag_dirty) | flag_loaded);
    DosResult r = dos_seek_from_start(slot.handle, slot.block_offset);
    if (!r.carry) r = dos_read_file(slot.handle, slot.buffer, block_size);
    uint8_t count = r.carry ? 0 : static_cast<uint8_t>(r.ax);
    // What the file did not deliver is not data: the end of the file, never
    // bytes of the slot's previous use.
    slot.delivered = count;
    fill_end_of_file(slot, count);
    if (r.carry) set_error(error_fatal_network);
    else if (count == 0) set_error(error_end_of_file);
}

// True when the whole block went to the file.
bool write_block(FileSlot& slot) {
    slot.flags = static_cast<uint8_t>(slot.flags & ~(flag_dirty | flag_loaded));
    return write_at(slot.handle, slot.block_offset, slot.buffer, block_size);
}

void next_block(FileSlot& slot) {
    slot.block_offset += block_size;
    slot.buffer_pos = 0;
    slot.flags = static_cast<uint8_t>(slot.flags & ~flag_loaded);
}

// True when the close recorded an error.
bool close_slot(FileSlot& slot) {
    if (slot.flags & flag_dirty) {
        if (slot.flags & flag_output) fill_end_of_file(slot, slot.buffer_pos);
        if (!write_block(slot)) return true;  // stays open, no longer dirty
    }
    slot.flags = static_cast<uint8_t>(slot.flags & ~flag_open);
    return !close_handle(slot.handle);
}

}  // namespace

bool write_whole(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    DosResult r = dos_write_file(handle, bytes, count);
    if (r.carry) set_error(error_fatal_network);
    else if (r.ax < count) set_error(error_disk_full);
    else return true;
    return false;
}

bool write_at(uint16_t handle, uint32_t offset, const uint8_t* bytes, uint16_t count) {
    if (!dos_seek_from_start(handle, offset).carry) return write_whole(handle, bytes, count);
    set_error(error_fatal_network);
    return false;
}

bool close_handle(uint16_t handle) {
    if (!dos_close_file(handle).carry) return true;
    set_error(error_file_not_found);
    return false;
}

const char* dos_name(Text name) {
    char* out = file_table().name;
    for (uint8_t i = 0; i < name[0]; ++i) out[i] = static_cast<char>(name[i + 1]);
    out[name[0]] = 0;
    return out;
}

void open_file(uint16_t number, Text name, FileMode mode) {
    if (error_pending()) return;
    FileSlot* slot = select_slot(number);
    if (!slot) return;
    uint8_t sharing = dos_get_version_major() >= dos_sharing_version ? dos_sharing_deny_none : 0;
    if (slot->flags & flag_open) {
        set_error(error_file_already_open);
        return;
    }
    const char* dos = dos_name(name);
    DosResult r;
    uint8_t mode_flag = 0;
    if (mode == FileMode::input) {
        r = dos_open_file(dos, dos_access_read | sharing);
        mode_flag = flag_input;
    } else if (mode == FileMode::output) {
        r = dos_create_file(dos, dos_attribute_archive);
        mode_flag = flag_output;
    } else if (mode == FileMode::held) {
        r = dos_open_file(dos, dos_access_read_write | (sharing ? dos_sharing_deny_write : 0));
        mode_flag = flag_input;
    } else {
        r = dos_open_file(dos, dos_access_read_write | sharing);
        // Only a missing file is created: an existing one that was refused
        // (read-only, shared, a directory) is never truncated. From DOS 3 on
        // the create refuses a file that is there after all (a false "not
        // found", or one made meanwhile) instead of emptying it.
        if (r.carry && r.ax == dos_error_file_not_found)
            r = sharing ? dos_create_new_file(dos, dos_attribute_archive, 0)
                        : dos_create_file(dos, dos_attribute_archive);
    }
    if (r.carry) {
        record_platform_error(r.ax);
        return;
    }
    slot->handle = r.ax;
    slot->block_offset = 0;
    slot->buffer_pos = 0;
    slot->flags = static_cast<uint8_t>(flag_open | mode_flag);
    slot->delivered = 0;
}

uint8_t read_byte(uint16_t number) {
    if (error_pending()) return end_of_file_byte;
    FileSlot* slot = select_slot(number);
    if (!slot) return end_of_file_byte;
    if (!(slot->flags & flag_open)) {
        set_error(error_file_not_open);
        return end_of_file_byte;
    }
    if (slot->flags & flag_output) {
        set_error(error_write_only);
        return end_of_file_byte;
    }
    if (!(slot->flags & flag_loaded)) {
        load_block(*slot);
        if (error_pending()) return end_of_file_byte;
    }
    if (slot->buffer_pos >= slot->delivered) {
        set_error(error_end_of_file);
        return end_of_file_byte;
    }
    uint8_t byte = slot->buffer[slot->buffer_pos++];
    if (slot->buffer_pos == block_size) {
        if (slot->flags & flag_dirty) write_block(*slot);
        next_block(*slot);
    }
    return byte;
}

void write_byte(uint16_t number, uint8_t byte) {
    if (error_pending()) return;
    FileSlot* slot = select_slot(number);
    if (!slot) return;
    if (!(slot->flags & flag_open)) {
        set_error(error_file_not_open);
        return;
    }
    if (slot->flags & flag_input) {
        set_error(error_read_only);
        return;
    }
    if (!(slot->flags & flag_loaded)) {
        // A block beyond the end of the file is simply a new one.
        load_block(*slot);
        error_state().code = error_none;
        error_state().file = 0;
    }
    slot->buffer[slot->buffer_pos++] = byte;
    slot->flags |= flag_dirty;
    if (slot->delivered < slot->buffer_pos) slot->delivered = slot->buffer_pos;
    if (slot->buffer_pos == block_size) {
        write_block(*slot);
        next_block(*slot);
    }
}

void close_file(uint16_t number) {
    FileSlot* slot = select_slot(number);
    if (slot) {
        if (slot->flags & flag_open) close_slot(*slot);
        else set_error(error_file_not_open);
    }
    check_error();
}

uint16_t hand_over_file(uint16_t number) {
    FileSlot& slot = file_table().slots[number - 1];
    if (!(slot.flags & flag_open)) return 0;
    slot.flags = 0;
    return slot.handle;
}

void close_all_files() {
    for (uint8_t number = 1; number <= file_count; ++number) {
        error_state().current_file = number;
        FileSlot& slot = file_table().slots[number - 1];
        if ((slot.flags & flag_open) && close_slot(slot)) check_error();
    }
}
