// qtv's command line, as GNU programs have theirs: --help and --version (-h,
// -V), long options by any unambiguous beginning, -- before an operand that
// begins with a dash, and at most one operand: the game's directory.
#pragma once
#include <string>

struct CommandLine {
    enum Action { run, help, version, refused };
    Action action = run;
    std::string directory;  // the game's directory; empty: the current one
    std::string refusal;    // for refused: the one-line reason
};

CommandLine read_command_line(int argc, const char* const* argv);

// For a run in the directory: empty when it can be the game's directory, else why not.
std::string directory_refusal(const std::string& directory);
