// The launcher run with the process's standard input and output.
#pragma once
#include <functional>

#include "host/character_set.h"
#include "platform/virtual/machine.h"
#include "posix/descriptor.h"

// Runs the launcher with the process's standard input and output:
// in the terminal when both are one, else keys from input and the final page to output.
// at_end, when given, sees the machine as the run left it; it is not called
// when the run was refused before the launcher started.
// game_directory: the game's directory, handed to the virtual DOS.
int run_on_host(const virtual_pc::MachineConfig& config, Descriptor game_directory,
                const std::function<void(const virtual_pc::Machine&)>& at_end = {});

// COMSPEC for the virtual environment when the host has none: qtv-command
// beside qtv. True when it was added.
bool add_default_comspec(virtual_pc::Machine& m);

// The visible text page as 25 lines, trailing spaces trimmed: UTF-8, or the
// set's forms with box characters as ASCII.
std::string text_page(const virtual_pc::Machine& m,
                      terminal_display::CharacterSet set = terminal_display::CharacterSet::utf8);
