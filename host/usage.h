// What qtv --help and qtv --version print, and the hint after a refusal.
#pragma once
#include "host/manual.h"
#include "host/version.h"

// The facts of --help and of the manual page qtv(1).
const manual::Page& qtv_manual();
const char* usage_text();
const char* version_text();
// What follows a refused command line on standard error.
const char* usage_hint();
