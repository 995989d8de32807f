// Display tests' machines: one built for a display profile, and one made current for a test.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc_addresses.h"
#include "platform/virtual/machine_state.h"

// An AT (model FCh) unless a test asks for another machine-model byte.
inline virtual_pc::MachineConfig display_config(const std::string& display, uint8_t model = 0xFC) {
    virtual_pc::MachineConfig c;
    c.display = display;
    c.model = model;
    return c;
}

// The machine the BIOS calls of one test reach.
struct CurrentMachine {
    explicit CurrentMachine(const virtual_pc::MachineConfig& c) : m(c) { virtual_pc::use_machine(&m); }
    ~CurrentMachine() { virtual_pc::use_machine(nullptr); }
    virtual_pc::Machine m;
};
