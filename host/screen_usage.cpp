// The facts of qtv-screen --help and qtv-screen(1).
#include "host/screen_usage.h"

const manual::Page& qtv_screen_manual() {
    static const manual::Page page{
        "qtv-screen",
        "make, draw and check the closing-screen files of qtv",
        "usage:",
        {"make IN.txt OUT.SCR [--attr XX] [--ansi]", "png FILE OUT.png", "show FILE", "check FILE", "-h | --help",
         "-V | --version"},
        {
            {"DESCRIPTION",
             nullptr,
             "FILE is a closing-screen file, or - for the text qtv prints: its last 25 lines. A "
             "closing-screen file of more than 65542 bytes (the header and the longest image it can "
             "name) is refused, and so is text of more than 1 MiB.",
             {},
             nullptr},
            {"COMMANDS",
             "Commands:",
             nullptr,
             {
                 {"make",
                  "a closing-screen file from UTF-8 text: at most 25 lines of at most 80 characters that "
                  "code page 437 has; a tab moves to the next multiple of 8, a leading byte-order mark is "
                  "left out. Every cell in the attribute XX of --attr (two hex digits, 07 unless given); "
                  "with --ansi, ESC[...m sequences set the colours: 0, 1, 5, 7 (reverse), 22, 25, 27, "
                  "30-37, 39, 40-47, 49, and the bright 90-97 and 100-107 (the latter as the blink bit)."},
                 {"png", "the page as the VGA shows it, as a PNG picture of 720x400"},
                 {"show",
                  "the page in the terminal, left as qtv leaves its last page: the screen cleared, the "
                  "rows down to the last with something on it (in 80x24 row 0 goes into the scrollback), "
                  "the cursor after the launcher's; a smaller terminal is refused; to a file, 25 lines"},
                 {"check", "what the launcher does with FILE: the cells it paints, or why it refuses the file"},
             },
             "Output files are written whole beside their target and renamed into place."},
            {"EXIT STATUS",
             "Exit codes:",
             nullptr,
             {
                 {"0", "done"},
                 {"1", "refused: the reason on standard error"},
                 {"2", "a command line that is not one of the above"},
             },
             nullptr},
            {"SEE ALSO", nullptr, "qtv(1)", {}, nullptr, true},
        }};
    return page;
}
