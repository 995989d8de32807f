// qtv-command's manual, and the names that qtv and qtv-command share.
#pragma once
#include "host/manual.h"

const manual::Page& qtv_command_manual();

// The name qtv looks for beside itself, and by which it knows its own.
constexpr const char* command_processor_name = "qtv-command";

// Where qtv-command keeps DOSBox's output: $XDG_STATE_HOME/qtv/dosbox.log.
constexpr const char* dosbox_log_name = "dosbox.log";
