// QTV.DAT, the launch-state file. A rewrite goes to a temporary file that
// then takes the place of QTV.DAT, so a failed write never leaves it empty.
#include "files/error_trap.h"
#include "files/file_table.h"
#include "files/text_items.h"
#include "launcher/launcher.h"
#include "memory/memory_areas.h"
#include "platform/dos_files.h"

namespace {

constexpr uint16_t state_file = 1;
constexpr Literal state_name = Literal{"QTV.DAT"};
constexpr Literal temporary_name = Literal{"QTV.$$$"};

constexpr uint8_t access_read = 0x00;

// Where DOS replaces by delete and rename, a rename that fails after the
// delete leaves the temporary file as the only whole copy.
bool state_file_present() {
    DosResult probe = dos_open_file(dos_name(state_name.bytes), access_read);
    if (probe.carry) return false;
    dos_close_file(probe.ax);
    return true;
}

// A failed rewrite: the temporary file goes, QTV.DAT stays as it was.
[[noreturn]] void abandon_rewrite() {
    ignore_errors();
    close_all_files();
    if (state_file_present()) dos_delete_file(dos_name(temporary_name.bytes));
    missing_file_screen();
}

}  // namespace

void load_launch_state() {
    LauncherVariables& v = launcher_variables();
    open_file(state_file, state_name.bytes, FileMode::input);
    check_error();
    read_item(state_file, string_area().first_line);
    check_error();
    read_item(state_file, v.launched_flag);
    check_error();
    read_item(state_file, v.machine_model);
    check_error();
    close_all_files();
}

void save_launch_state() {
    LauncherVariables& v = launcher_variables();
    set_error_trap(abandon_rewrite);
    open_file(state_file, temporary_name.bytes, FileMode::output);
    check_error();
    write_item(state_file, string_area().first_line);
    check_error();
    write_item(state_file, v.launched_flag);
    check_error();
    write_item(state_file, v.machine_model);
    check_error();
    close_all_files();

    // dos_name keeps one name at a time: the target's copy is made after the source's.
    char from[sizeof "QTV.$$$"];
    const char* temporary = dos_name(temporary_name.bytes);
    for (unsigned i = 0; i < sizeof from; ++i) from[i] = temporary[i];
    DosResult replaced = dos_replace_file(from, dos_name(state_name.bytes));
    if (replaced.carry) {
        data_area().files.current_file = state_file;
        record_platform_error(replaced.ax);
        check_error();
    }
    set_error_trap(missing_file_screen);
}
