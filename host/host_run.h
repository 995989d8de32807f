// The launcher run with the process's standard input and output.
#pragma once
#include <functional>
#include <utility>

#include "platform/virtual/machine.h"

// Runs the launcher with the process's standard input and output:
// in the terminal when both are one, else keys from input and the final page to output.
// at_end, when given, sees the machine as the run left it; it is not called
// when the run was refused before the launcher started.
int run_on_host(const virtual_pc::MachineConfig& config,
                const std::function<void(const virtual_pc::Machine&)>& at_end = {});

// A front-end's key and child hooks, in place for one run of the launcher
// and cleared on every way out of it, since they point into the front-end.
class FrontEndHooks {
public:
    FrontEndHooks(virtual_pc::Machine& m, std::function<void(bool wait)> refill_keys,
                  std::function<void(bool child_running)> child_hook)
        : m_(m) {
        m_.refill_keys = std::move(refill_keys);
        m_.child_hook = std::move(child_hook);
    }
    ~FrontEndHooks() {
        m_.refill_keys = nullptr;
        m_.child_hook = nullptr;
    }
    FrontEndHooks(const FrontEndHooks&) = delete;
    FrontEndHooks& operator=(const FrontEndHooks&) = delete;

private:
    virtual_pc::Machine& m_;
};

// COMSPEC for the virtual environment when the host has none: qtv-command beside qtv.
void add_default_comspec(virtual_pc::Machine& m);

// The visible text page as 25 lines of UTF-8, trailing spaces trimmed.
std::string text_page_as_utf8(const virtual_pc::Machine& m);
