// The launch sequence: display check, QTV.DAT, title screen, the game, closing screen.
#include "console/display.h"
#include "console/machine_memory.h"
#include "console/text_console.h"
#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "lifecycle/run_program.h"
#include "platform/pc_addresses.h"

namespace {

constexpr Literal game_program = Literal{"KLEP1"};

}  // namespace

// An accepted class, alone or beside a monochrome or Hercules adapter.
bool display_accepted(uint16_t code) {
    return code <= (second_hercules | class_bits) && (accepted_classes >> (code & class_bits)) & 1;
}

void launch_sequence() {
    LauncherVariables& v = launcher_variables();
    set_screen_mode(colour_text_screen);
    v.display_code_copy = display_code();
    if (!display_accepted(v.display_code_copy)) display_refused_screen();
    suspend_numlock();
    set_error_trap(missing_file_screen);
    load_launch_state();
    v.launched_flag = 1;
    v.machine_model = static_cast<int16_t>(peek_byte(rom_segment, rom_model_offset));
    save_launch_state();
    show_title_screen();
    run_program(game_program.bytes);
    v.launched_flag = 0;
    save_launch_state();
    restore_numlock();
    paint_closing_screen();
}
