// A rewrite puts the new contents into a new temporary file that then takes
// the place of the file, so a failed write never leaves it empty. Where that
// replace could not keep the file what it was, the temporary file cannot be
// made or written whole, or DOS is older than 3.0, the file is rewritten in
// place. Either way a handle on the file keeps other writers out meanwhile.
#include "files/file_rewrite.h"

#include "files/error_state.h"
#include "files/error_trap.h"
#include "files/file_table.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/file_replace.h"

namespace {

constexpr uint16_t no_handle = 0;

// A refused close counts only where nothing failed before it.
void close_written(uint16_t handle) {
    if (error_pending()) dos_close_file(handle);
    else close_handle(handle);
}

// The plain rewrite in place, without its empty moment or a mixed one: a file
// shorter than the new contents is first grown to their length by the bytes
// beyond its old end, so that the whole contents then go from the start into
// blocks the file already has, and cut back to its old length should that
// fail; a longer one is cut to them after the write by a write of 0.
void rewrite_in_place(uint16_t held, uint8_t* contents, uint16_t length) {
    // The old length, as far as it matters: up to the new one.
    DosResult old = dos_seek_from_start(held, 0);
    if (!old.carry) old = dos_read_file(held, contents + length, length);
    if (old.carry) set_error(error_fatal_network);
    bool grown = !old.carry && old.ax < length;
    if (grown) write_at(held, old.ax, contents + old.ax, length - old.ax);
    if (!error_pending() && write_at(held, 0, contents, length) && !grown) write_whole(held, contents, 0);
    if (grown && error_pending()) write_at(held, old.ax, contents, 0);
    close_written(held);
}

// The file's hidden and system attributes, for the file that takes its
// place; archive, as for any file written.
uint16_t kept_attributes(const char* dos_name) {
    uint16_t kept = dos_get_attributes(dos_name) & (dos_attribute_hidden | dos_attribute_system);
    return static_cast<uint16_t>(kept | dos_attribute_archive);
}

// Where DOS replaces by delete and rename, a rename that fails after the
// delete leaves the temporary file as the only whole copy; anything else
// of the file's name (even a directory) means it is not.
bool file_present(const char* dos_name) {
    DosResult probe = dos_open_file(dos_name, dos_access_read);
    if (probe.carry) return probe.ax != dos_error_file_not_found;
    dos_close_file(probe.ax);
    return true;
}

}  // namespace

void rewrite_file(uint16_t number, const char* dos_name, const char* temporary_dos_name, uint8_t* contents,
                  uint16_t length) {
    error_state().current_file = static_cast<uint8_t>(number);

    // A file read in mode held has the handle the read left. Else it is
    // opened anew, which decides whether it may be written, and keeps other
    // writers out until the handle goes. A file that is missing is made anew,
    // as a plain rewrite in place would: before DOS 3, which has no AH=5Bh
    // (DOS 2 leaves it undone with AX=5B00h), by AH=3Ch and then written in
    // place.
    uint8_t sharing = dos_get_version_major() >= dos_sharing_version ? dos_sharing_deny_write : 0;
    uint16_t held = hand_over_file(number);
    if (held == no_handle) {
        DosResult opened = dos_open_file(dos_name, static_cast<uint8_t>(dos_access_read_write | sharing));
        if (!sharing && opened.carry && opened.ax == dos_error_file_not_found)
            opened = dos_create_file(dos_name, dos_attribute_archive);
        if (opened.carry && opened.ax != dos_error_file_not_found) {
            record_refusal(opened.ax);  // never a rewrite skipped without a word
            return;
        }
        if (!opened.carry) held = opened.ax;
    }

    DosResult made{true, 0};
    if (sharing) {
        uint16_t attributes = kept_attributes(dos_name);
        made = dos_create_new_file(temporary_dos_name, attributes, held);
        // With the file held no other writer is at work: a temporary file is
        // one an earlier run left. Only a file of that name goes; a link or a
        // directory stays.
        if (made.carry && made.ax == dos_error_file_exists && held != no_handle &&
            !dos_delete_file(temporary_dos_name).carry)
            made = dos_create_new_file(temporary_dos_name, attributes, held);
    }
    bool whole = false;
    if (!made.carry) {
        write_whole(made.ax, contents, length);
        close_written(made.ax);
        whole = !error_pending();
        if (whole) {
            DosResult replaced = replace_file(temporary_dos_name, dos_name, held);
            held = no_handle;
            if (replaced.carry) record_refusal(replaced.ax);
        } else if (held != no_handle) {
            // A full disk or a file-size limit may still take the contents
            // in the file's own blocks, as a plain rewrite in place would.
            dos_delete_file(temporary_dos_name);
            set_error(error_none);
            made.carry = true;
        }
    }
    if (made.carry) {
        if (held != no_handle) rewrite_in_place(held, contents, length);
        else record_refusal(made.ax);
    } else if (error_pending()) {
        // A temporary file cut short goes; a whole one stays where it is the only copy.
        if (!whole || file_present(dos_name)) dos_delete_file(temporary_dos_name);
    }
}
