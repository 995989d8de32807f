// qtv's manual: the facts of qtv --help and of qtv(1), and qtv --version.
#include "host/usage.h"

#include <string>

const manual::Page& qtv_manual() {
    static const manual::Page page{
        "qtv",
        "the launcher of a DOS game, on a virtual PC",
        "Usage:",
        {"[DIR]", "-h | --help", "-V | --version"},
        {
            {"DESCRIPTION",
             nullptr,
             nullptr,
             {},
             "Starts the game as its DOS launcher does, on a virtual PC: the title screen, a key, the game KLEP1 "
             "run through the command processor named by COMSPEC, then the closing screen from QTV.SCR. QTV.DAT is "
             "marked while the game runs. qtv runs in the game's directory, where QTV.DAT, QTV.SCR and KLEP1 are: "
             "DIR, or else the current directory; the directory must be writable by the user.\n\n"
             "Without a COMSPEC the game runs through the qtv-command beside qtv: a program KLEP1 of this system "
             "runs in the terminal; a DOS game KLEP1.COM, KLEP1.EXE or KLEP1.BAT runs in DOSBox, in its window, so "
             "only in a graphical session. When the game does not start, one line on standard error says why, "
             "below the closing page."},
            {"OPTIONS",
             "Options:",
             nullptr,
             {{"-h, --help", "the usage, the settings, keys, files and exit codes, on standard output"},
              {"-V, --version", "the version and the licence, on standard output"}},
             "Long options may be shortened to any beginning that is not ambiguous; -- ends the options."},
            {"ENVIRONMENT",
             "Settings, from the environment (case does not matter in the values):",
             nullptr,
             {
                 {"QTV_MODEL=FC", "the ROM model byte, two hex digits (no 0x)"},
                 {"QTV_MEMORY_KB=640", "conventional memory in KB, 1 to 640"},
                 {"QTV_NUMLOCK=on", "Num Lock at power-on, on or off"},
                 {"QTV_DOS_VERSION=5.0",
                  "the DOS version, 2.0 to 9.99 (for example 2.11 or 3.30); its major alone counts: the "
                  "virtual DOS answers as that version, the one the launcher asks DOS for"},
                 {"QTV_DISPLAY=vga",
                  "vga, vga-mono, ega, ega-mono, mcga, mcga-mono, cga, mda, hercules or none; +mda or +hercules "
                  "beside vga, ega, mcga, mcga-mono or cga"},
                 {"QTV_SCREENSHOT=shot.png",
                  "the last page as a picture (PNG) when the run ends; in the game's directory only as a new file"},
                 {"COMSPEC", "the command processor that runs the game; without one, qtv-command beside qtv"},
                 {"LC_ALL, LC_CTYPE, LANG",
                  "the terminal's character set: UTF-8, or another whose characters qtv writes in that set, "
                  "boxes in the terminal's line drawing, the rest as ASCII"},
             },
             nullptr},
            {"KEYS",
             "Keys, in a terminal of 80x24 or more (and from a terminal while the page goes to a file):",
             nullptr,
             {
                 {"any key", "ends the title screen's wait"},
                 {"Ctrl+C, Ctrl+\\", "Ctrl-Break: the launcher's break handler ends the run"},
                 {"Ctrl+Alt+C", "Ctrl-Break too"},
                 {"Ctrl+Z", "stops qtv; fg continues it"},
             },
             "While the game runs, every key is the game's, and so are the keys typed after the one that ended "
             "the wait. The PC's own Ctrl+C (03h) comes from a pipe: "
             "printf '\\003' | qtv. SIGINT, SIGTERM and SIGHUP are a Ctrl-Break too.\n\n"
             "Keys may also come from a pipe (echo x | qtv): then, or when the output is not a terminal, the last "
             "page is written as 25 lines of text."},
            {"FILES",
             "Files, in the game's directory:",
             nullptr,
             {
                 {"QTV.DAT",
                  "the launch state, rewritten whole twice a run; without it the run ends on the "
                  "missing-file screen and standard error says where qtv looked"},
                 {"QTV.SCR", "the closing screen, a memory image of the text page (qtv-screen makes one)"},
                 {"KLEP1", "the game: a program, or KLEP1.COM, KLEP1.EXE or KLEP1.BAT for DOSBox"},
             },
             nullptr},
            {"EXIT STATUS",
             "Exit codes:",
             nullptr,
             {
                 {"0", "every run of the launcher (as on DOS), a break and the failure screens included"},
                 {"1",
                  "the picture of QTV_SCREENSHOT cannot be written; or memory ran out, or the stack limit "
                  "(ulimit -s) is below the 256 KiB qtv needs, said on standard error"},
                 {"2",
                  "a command line, a directory or a setting that cannot be used, or a terminal that cannot "
                  "show the page, before any file is touched"},
             },
             nullptr},
            {"SEE ALSO", nullptr, "qtv-command(1), qtv-screen(1), terminfo(5)", {}, nullptr, true},
        }};
    return page;
}

const char* usage_text() {
    static const std::string text = manual::help_text(qtv_manual());
    return text.c_str();
}

const char* version_text() {
    static const std::string text = version::version_text("qtv");
    return text.c_str();
}

const char* usage_hint() { return "Try 'qtv --help' for more information.\n"; }
