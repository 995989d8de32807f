// The launcher run on a virtual PC, and what the run left behind.
#pragma once
#include <cstdint>
#include <string>

#include "platform/virtual/host_hooks.h"
#include "platform/virtual/machine.h"

// Runs the launcher's start-up on the machine with the hooks in place, until
// DOS's terminate ends it; returns its exit code.
int run_launcher(virtual_pc::Machine& m, const virtual_pc::HostHooks& hooks = {});

struct RunOutcome {
    bool started = false;       // past the memory check
    uint16_t display_code = 0;  // as the launcher identified the display
    uint8_t error_code = 0;     // the launcher's file error pending at the end, 0 for none
    std::string file;           // the DOS name of the file it concerns, empty when unknown
    uint16_t dos_error = 0;     // the DOS refusal behind it, 0 when none was seen
};

// Read from the machine's memory and its DOS's account, whichever machine is current.
RunOutcome run_outcome(const virtual_pc::Machine& m);
