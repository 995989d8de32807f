// The texts of qtv --help and qtv --version.
#include "host/usage.h"

const char* usage_text() {
    return "Usage: qtv            (in the game's directory)\n"
           "       qtv --help | --version\n"
           "\n"
           "Starts the game as its DOS launcher does, on a virtual PC: the title screen,\n"
           "a key, the game KLEP1 run through the command processor named by COMSPEC,\n"
           "then the closing screen from QTV.SCR. QTV.DAT is marked while the game runs.\n"
           "Run it from the game's directory: QTV.DAT, QTV.SCR and KLEP1 are found there.\n"
           "Any other command line is ignored.\n"
           "\n"
           "Settings, from the environment (case does not matter in the values):\n"
           "  QTV_MODEL=FC       the ROM model byte, in hex\n"
           "  QTV_MEMORY_KB=640  conventional memory in KB, 1 to 640\n"
           "  QTV_NUMLOCK=on     Num Lock at power-on, on or off\n"
           "  QTV_DISPLAY=vga    vga, vga-mono, ega, ega-mono, mcga, mcga-mono, cga, mda,\n"
           "                     hercules or none; +mda or +hercules beside vga, ega,\n"
           "                     mcga, mcga-mono or cga\n"
           "\n"
           "Keys, in a terminal of 80x24 or more:\n"
           "  any key            ends the title screen's wait\n"
           "  Ctrl+Alt+C         Ctrl-Break: the launcher's break handler ends the run\n"
           "                     (Esc then Ctrl+C within 50 ms does the same)\n"
           "  Ctrl+C, Ctrl+Z     ordinary keys for the launcher; the game's while it runs\n"
           "SIGINT, SIGTERM and SIGHUP are a Ctrl-Break too.\n"
           "\n"
           "Keys may also come from a pipe (echo x | qtv): then, or when the output is\n"
           "not a terminal, the last page is written as 25 lines of text.\n"
           "\n"
           "Exit codes: 0 for every run of the launcher (as on DOS), a break and the\n"
           "failure screens included; 2 for a setting that cannot be read or a terminal\n"
           "that cannot show the page, before any file is touched.\n";
}

const char* version_text() { return "qtv 1.0\n"; }
