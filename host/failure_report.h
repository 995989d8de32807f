// The one line on standard error that says why a run ended on a failure screen.
#pragma once
#include <string>

#include "platform/virtual/machine.h"

// Empty unless the run ended on the missing-file or the display-refused screen.
std::string failure_report(const virtual_pc::Machine& m);
