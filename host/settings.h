// The QTV_* settings that describe the virtual PC, read from the environment.
#pragma once
#include <string>
#include <vector>

#include "host/setting_names.h"
#include "platform/virtual/machine.h"

// Reads QTV_MODEL, QTV_MEMORY_KB, QTV_NUMLOCK, QTV_DOS_VERSION and QTV_DISPLAY into config.
// On a value that cannot be read, returns false with a message naming the
// setting and what it takes; settings that are not set keep config's values.
bool settings_from_environment(virtual_pc::MachineConfig& config, std::string& message);

// Every setting qtv and qtv-command read from the environment: a run that
// is to ignore the developer's own clears these.
std::vector<std::string> setting_names();
