// The launcher's numeric variables, kept in the data area.
#include "launcher/variables.h"

#include "memory/memory_areas.h"

LauncherVariables& launcher_variables() { return data_area().variables; }
