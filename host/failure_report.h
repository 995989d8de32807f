#pragma once
// The host's one line on standard error for a run that ended on a failure
// screen: what the screen cannot say.
#include <string>

#include "platform/virtual/machine.h"

// Empty unless the run ended on the missing-file or the display-refused screen.
std::string failure_report(const virtual_pc::Machine& m);
