// qtv-command's manual, and the words and names that qtv and qtv-command share.
#pragma once
#include "host/manual.h"

const manual::Page& qtv_command_manual();

// The environment entry that names the descriptor on which qtv-command tells
// qtv, in one line, why the game did not start. qtv sets it only for its own
// qtv-command, which takes it out of the environment before the game runs.
constexpr const char* reason_channel_setting = "QTV_REASON_FD";

// The name qtv looks for beside itself, and by which it knows its own.
constexpr const char* command_processor_name = "qtv-command";

// Where qtv-command keeps DOSBox's output: $XDG_STATE_HOME/qtv/dosbox.log.
constexpr const char* dosbox_log_name = "dosbox.log";
