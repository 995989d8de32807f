// The two screens on which a run ends without the game.
#include "console/text_console.h"
#include "launcher/launcher.h"
#include "lifecycle/exit_path.h"

namespace {

constexpr Literal missing_line_1 = Literal{"   A file necessary to run the program is missing."};
constexpr Literal missing_line_2 = Literal{"   Please reinstall the software."};

constexpr Literal refused_line_1 = Literal{"   An EGA or VGA graphics card is required to run"};
constexpr Literal refused_line_2 = Literal{"   this program.  If you have CGA graphics, you may"};
constexpr Literal refused_line_3 = Literal{"   obtain a CGA version of this game directly from"};
constexpr Literal refused_line_4 = Literal{"   Quobix Games.  Call (555) 555-0142 for details."};

void print_line(Text text) {
    print_text(text);
    new_line();
}

}  // namespace

void missing_file_screen() {
    clear_screen();
    new_line();
    print_line(missing_line_1.bytes);
    print_line(missing_line_2.bytes);
    end_program();
}

void display_refused_screen() {
    clear_screen();
    new_line();
    print_line(refused_line_1.bytes);
    print_line(refused_line_2.bytes);
    print_line(refused_line_3.bytes);
    print_line(refused_line_4.bytes);
    end_program();
}
