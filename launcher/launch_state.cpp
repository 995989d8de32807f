// QTV.DAT, the launch-state file. A rewrite puts the new contents into a new
// temporary file that then takes the place of QTV.DAT, so a failed write never
// leaves it empty. Where that replace could not keep QTV.DAT what it was, the
// temporary file cannot be made or written whole, or DOS is older than 3.0,
// QTV.DAT is rewritten in place. Either way a handle on QTV.DAT keeps other
// writers out meanwhile.
#include "files/error_trap.h"
#include "files/file_table.h"
#include "files/text_items.h"
#include "launcher/launcher.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/file_replace.h"

namespace {

constexpr uint16_t state_file = 1;
constexpr Literal state_name = Literal{"QTV.DAT"};
constexpr const char* state_dos_name = launch_state_dos_name;
constexpr const char* temporary_dos_name = launch_state_temporary_dos_name;

constexpr uint16_t no_handle = 0;

// The new contents in one piece for one write, through the file layer's
// own item formatting.
uint16_t compose_contents(uint8_t* out) {
    const LauncherVariables& v = launcher_variables();
    uint8_t* end = put_item(out, launcher_texts().first_line);
    end = put_item(end, v.launched_flag);
    end = put_item(end, v.machine_model);
    return end_item_lines(out, end);
}

// True when every byte went to the file; else the failure is recorded.
bool write_whole(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    DosResult r = dos_write_file(handle, bytes, count);
    if (r.carry) set_error(error_fatal_network);
    else if (r.ax < count) set_error(error_disk_full);
    return !error_pending();
}

// False, with the failure recorded, unless every byte went to the file at
// `offset`: after a failed seek a write would land elsewhere. A count of 0 cuts it there.
bool write_at(uint16_t handle, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    if (dos_seek_from_start(handle, offset).carry) set_error(error_fatal_network);
    else write_whole(handle, bytes, count);
    return !error_pending();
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
    if (dos_close_file(held).carry && !error_pending()) set_error(error_file_not_found);
}

// QTV.DAT's hidden and system attributes, for the file that takes its
// place; archive, as for any file written.
uint16_t kept_attributes() {
    uint16_t kept = dos_get_attributes(state_dos_name) & (dos_attribute_hidden | dos_attribute_system);
    return static_cast<uint16_t>(kept | dos_attribute_archive);
}

// Where DOS replaces by delete and rename, a rename that fails after the
// delete leaves the temporary file as the only whole copy; anything else
// named QTV.DAT (even a directory) means it is not.
bool state_file_present() {
    DosResult probe = dos_open_file(state_dos_name, dos_access_read);
    if (probe.carry) return probe.ax != dos_error_file_not_found;
    dos_close_file(probe.ax);
    return true;
}

}  // namespace

// QTV.DAT is read through the handle that its first rewrite then uses, so
// that what was read from one file is never written into another; one that
// could not be rewritten (read-only, a link that leads out) is refused here.
void load_launch_state() {
    LauncherVariables& v = launcher_variables();
    open_file(state_file, state_name.bytes, FileMode::held);
    check_error();
    read_item(state_file, launcher_texts().first_line);
    check_error();
    read_item(state_file, v.launched_flag);
    check_error();
    read_item(state_file, v.machine_model);
    check_error();
}

void save_launch_state() {
    error_state().current_file = state_file;
    uint8_t* contents = work_area();
    uint16_t length = compose_contents(contents);

    // The first rewrite has the handle the read left. A later one opens
    // QTV.DAT anew, which decides whether it may be written, and keeps other
    // writers out until the handle goes. It takes whatever file is there by
    // then: one the game or a second launcher put in place holds the same
    // first item, read from the directory by a launcher that may write it.
    // A QTV.DAT that the game removed is made anew, as a plain rewrite in
    // place would: before DOS 3, which has no AH=5Bh (DOS 2 leaves it undone
    // with AX=5B00h), by AH=3Ch and then written in place.
    uint8_t sharing = dos_get_version_major() >= dos_sharing_version ? dos_sharing_deny_write : 0;
    uint16_t held = hand_over_file(state_file);
    if (held == no_handle) {
        DosResult opened = dos_open_file(state_dos_name, static_cast<uint8_t>(dos_access_read_write | sharing));
        if (!sharing && opened.carry && opened.ax == dos_error_file_not_found)
            opened = dos_create_file(state_dos_name, dos_attribute_archive);
        if (opened.carry && opened.ax != dos_error_file_not_found) {
            record_refusal(opened.ax);  // never a rewrite skipped without a word
            check_error();
            return;
        }
        if (!opened.carry) held = opened.ax;
    }

    DosResult made{true, 0};
    if (sharing) {
        uint16_t attributes = kept_attributes();
        made = dos_create_new_file(temporary_dos_name, attributes, held);
        // With QTV.DAT held no other launcher is writing: a QTV.$$$ is one an
        // earlier run left. Only a file of that name goes; a link or a directory stays.
        if (made.carry && made.ax == dos_error_file_exists && held != no_handle &&
            !dos_delete_file(temporary_dos_name).carry)
            made = dos_create_new_file(temporary_dos_name, attributes, held);
    }
    bool whole = false;
    if (!made.carry) {
        whole = write_whole(made.ax, contents, length);
        if (dos_close_file(made.ax).carry && whole) set_error(error_file_not_found);
        whole = !error_pending();
        if (whole) {
            DosResult replaced = replace_file(temporary_dos_name, state_dos_name, held);
            held = no_handle;
            if (replaced.carry) record_refusal(replaced.ax);
        } else if (held != no_handle) {
            // A full disk or a file-size limit may still take the contents
            // in QTV.DAT's own blocks, as a plain rewrite in place would.
            dos_delete_file(temporary_dos_name);
            set_error(error_none);
            made.carry = true;
        }
    }
    if (made.carry) {
        if (held != no_handle) rewrite_in_place(held, contents, length);
        else record_refusal(made.ax);
    } else if (error_pending()) {
        // A QTV.$$$ cut short goes; a whole one stays where it is the only copy.
        if (!whole || state_file_present()) dos_delete_file(temporary_dos_name);
    }
    check_error();
}
