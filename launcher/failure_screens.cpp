// (Stand-in until the failure screens land.)
#include "console/text_console.h"
#include "launcher/launcher.h"
#include "lifecycle/exit_path.h"

void missing_file_screen() {
    clear_screen();
    end_program();
}

void display_refused_screen() {
    clear_screen();
    end_program();
}
