#pragma once
#include "platform/virtual/machine.h"

// Runs the launcher in the terminal: the text page shown, keys from the keyboard.
int run_in_terminal(virtual_pc::Machine& m);
