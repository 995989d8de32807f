// Running a program through the command processor.
#pragma once
#include "console/text.h"

// Runs the named program through the command processor named by COMSPEC.
void run_program(Text name);
// Builds the command tail for the name in the data area and returns it.
const uint8_t* build_command_tail(Text name);
