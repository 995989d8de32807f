// Why the game did not start: from qtv's own qtv-command, which says it on a
// channel of its own, or from the exit status of any other command processor.
#pragma once
#include <string>

#include "platform/virtual/machine.h"

class ReasonChannel {
public:
    ReasonChannel() = default;
    ReasonChannel(const ReasonChannel&) = delete;
    ReasonChannel& operator=(const ReasonChannel&) = delete;
    ~ReasonChannel();

    // Opens the channel and names it in the machine's environment, where
    // COMSPEC there is a qtv-command: only that one is told of it.
    void open_for(virtual_pc::Machine& m);
    // What qtv-command wrote, without its closing newline; empty when nothing.
    std::string take();

private:
    int read_end_ = -1, write_end_ = -1;
};

// The line for standard error, empty when the game started (whatever it
// did then) or was never run. comspec_is_default: qtv chose its qtv-command.
std::string game_start_report(const virtual_pc::Machine& m, const std::string& reason, bool comspec_is_default);
