// QTV.DAT, the launch-state file: its three items read, and written back
// whole through the file layer.
#include "files/error_trap.h"
#include "files/file_rewrite.h"
#include "files/file_table.h"
#include "files/text_items.h"
#include "launcher/launcher.h"

namespace {

constexpr uint16_t state_file = 1;
constexpr Literal state_name = Literal{"QTV.DAT"};
constexpr const char* state_dos_name = launch_state_dos_name;
constexpr const char* temporary_dos_name = launch_state_temporary_dos_name;

// The new contents in one piece for one write, through the file layer's
// own item formatting.
uint16_t compose_contents(uint8_t* out) {
    const LauncherVariables& v = launcher_variables();
    uint8_t* end = put_item(out, launcher_texts().first_line);
    end = put_item(end, v.launched_flag);
    end = put_item(end, v.machine_model);
    return end_item_lines(out, end);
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

// The work area holds the contents, with room behind them for what the
// rewrite reads back. The first rewrite has the handle the read left; a
// later one takes whatever file is there by then: one the game or a second
// launcher put in place holds the same first item, read from the directory
// by a launcher that may write it, and one the game removed is made anew.
void save_launch_state() {
    uint8_t* contents = work_area();
    uint16_t length = compose_contents(contents);
    rewrite_file(state_file, state_dos_name, temporary_dos_name, contents, length);
    check_error();
}
