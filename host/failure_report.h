// The one line on standard error that says why a run ended on a failure screen.
#pragma once
#include <string>

#include "host/run_launcher.h"

// Empty unless the run ended on the missing-file or the display-refused
// screen; display_setting is the QTV_DISPLAY the machine was built with,
// directory the game directory the run had open.
std::string failure_report(const RunOutcome& outcome, const std::string& display_setting, int directory);
