// qtv-screen's manual: the facts of qtv-screen --help and of qtv-screen(1).
#pragma once
#include "host/manual.h"

const manual::Page& qtv_screen_manual();
