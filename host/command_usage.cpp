// The facts of qtv-command --help and of qtv-command(1).
#include "host/command_usage.h"

const manual::Page& qtv_command_manual() {
    static const manual::Page page{
        "qtv-command",
        "the command processor that runs qtv's game",
        "usage:",
        {"/C NAME", "-h | --help", "-V | --version"},
        {
            {"DESCRIPTION",
             nullptr,
             nullptr,
             {},
             "qtv runs its game as the launcher does on DOS, through the command processor named by COMSPEC: "
             "qtv-command /C KLEP1, by default the qtv-command beside qtv. It runs NAME from the current "
             "directory, the name found without regard to case: a program NAME of this system, run in the "
             "terminal; else NAME.COM, NAME.EXE or NAME.BAT, run in DOSBox with the directory as drive C:, "
             "in DOSBox's window, so only in a graphical session (DISPLAY or WAYLAND_DISPLAY). DOSBox ends "
             "when the program or the batch file ends.\n\n"
             "While DOSBox runs, standard error says so in one line. DOSBox's own output goes to its log, its "
             "settings come from qtv-command alone: it writes no configuration of its own. The game's sound is on "
             "where the machine has a sound device (ALSA, PulseAudio or PipeWire); where there is none, DOSBox "
             "runs without sound and says nothing of it.\n\n"
             "When the program cannot start (no such program, a program without its execute bit, no DOSBox, no "
             "graphical session, DOSBox failing), one line says why and how to go on: to qtv, which prints it "
             "once the terminal is handed back, or else on standard error."},
            {"OPTIONS",
             "Options:",
             nullptr,
             {{"/C NAME", "runs NAME (the /C in either case); NAME is a name alone, no directory"},
              {"-h, --help", "the usage, on standard output"},
              {"-V, --version", "the version, on standard output"}},
             nullptr},
            {"ENVIRONMENT",
             "Environment:",
             nullptr,
             {{"DISPLAY, WAYLAND_DISPLAY", "the graphical session where DOSBox opens its window"},
              {"XDG_STATE_HOME",
               "DOSBox's log is $XDG_STATE_HOME/qtv/dosbox.log, by default "
               "~/.local/state/qtv/dosbox.log, written anew each run"}},
             nullptr},
            {"EXIT STATUS",
             "Exit codes:",
             nullptr,
             {
                 {"N", "the exit code of a program of this system; 128+N when signal N ended it"},
                 {"0", "a DOS program's run in DOSBox has ended (DOSBox does not pass on its exit code)"},
                 {"1", "DOSBox failed, or could not be run"},
                 {"2", "a command line that is not one of the above"},
                 {"126",
                  "NAME is there but cannot run: not executable, or a DOS program without DOSBox or a "
                  "graphical session"},
                 {"127", "no program NAME"},
             },
             nullptr},
            {"SEE ALSO", nullptr, "qtv(1), dosbox(1)", {}, nullptr, true},
        }};
    return page;
}
