// The signals the host catches with handlers of its own. A child that
// spawn_and_wait starts gets their default actions set once each, rather
// than every signal asked for and reset in the child; a signal ignored
// stays ignored, as exec leaves it.
#pragma once
#include <csignal>

namespace virtual_pc::caught_signals {

// Whether number has a handler of the host's from now on (false for SIG_DFL and SIG_IGN).
void note(int number, bool caught);
const sigset_t& all();

}  // namespace virtual_pc::caught_signals
