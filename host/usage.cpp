// The texts of qtv --help and qtv --version.
#include "host/usage.h"

#include <string>

const char* usage_text() {
    return "Usage: qtv [DIR]\n"
           "       qtv -h | --help\n"
           "       qtv -V | --version\n"
           "\n"
           "Starts the game as its DOS launcher does, on a virtual PC: the title screen,\n"
           "a key, the game KLEP1 run through the command processor named by COMSPEC,\n"
           "then the closing screen from QTV.SCR. QTV.DAT is marked while the game runs.\n"
           "qtv runs in the game's directory, where QTV.DAT, QTV.SCR and KLEP1 are:\n"
           "DIR, or else the current directory.\n"
           "\n"
           "Settings, from the environment (case does not matter in the values):\n"
           "  QTV_MODEL=FC       the ROM model byte, in hex\n"
           "  QTV_MEMORY_KB=640  conventional memory in KB, 1 to 640\n"
           "  QTV_NUMLOCK=on     Num Lock at power-on, on or off\n"
           "  QTV_DOS_VERSION=5.0\n"
           "                     the DOS version, 2.0 and up (for example 2.11 or 3.30)\n"
           "  QTV_DISPLAY=vga    vga, vga-mono, ega, ega-mono, mcga, mcga-mono, cga, mda,\n"
           "                     hercules or none; +mda or +hercules beside vga, ega,\n"
           "                     mcga, mcga-mono or cga\n"
           "  QTV_SCREENSHOT=shot.png\n"
           "                     the last page as a picture (PNG) when the run ends; in\n"
           "                     the game's directory only as a new file\n"
           "\n"
           "Keys, in a terminal of 80x24 or more (and from a terminal while the page\n"
           "goes to a file):\n"
           "  any key            ends the title screen's wait\n"
           "  Ctrl+C, Ctrl+\\     Ctrl-Break: the launcher's break handler ends the run\n"
           "  Ctrl+Alt+C         Ctrl-Break too\n"
           "  Ctrl+Z             stops qtv; fg continues it\n"
           "While the game runs, every key is the game's. The PC's own Ctrl+C (03h)\n"
           "comes from a pipe: printf '\\003' | qtv\n"
           "SIGINT, SIGTERM and SIGHUP are a Ctrl-Break too.\n"
           "\n"
           "Keys may also come from a pipe (echo x | qtv): then, or when the output is\n"
           "not a terminal, the last page is written as 25 lines of text.\n"
           "\n"
           "Exit codes: 0 for every run of the launcher (as on DOS), a break and the\n"
           "failure screens included; 2 for a command line, a directory or a setting\n"
           "that cannot be used, or a terminal that cannot show the page, before any\n"
           "file is touched; 1 when the picture of QTV_SCREENSHOT cannot be written.\n";
}

const char* version_text() {
    static const std::string text = std::string("qtv ") + qtv_version + "\n";
    return text.c_str();
}

const char* usage_hint() { return "Try 'qtv --help' for more information.\n"; }
