// The one wait for keys on standard input that the front-ends share: a
// break signal ends it as a key would.
#pragma once
#include <functional>

#include "platform/virtual/machine.h"

// Takes keys from standard input into the machine: `read_keys` reads what
// is there, false at the input's end. With wait, until there is a key, a
// break or the end of input; `before_each_look`, when given, runs before
// each look at the input (the terminal draws there). At most one read a
// call, so keys typed ahead stay in the input for the game.
void take_keys_from_input(virtual_pc::Machine& m, bool wait, const std::function<bool()>& read_keys,
                          const std::function<void()>& before_each_look = {});
