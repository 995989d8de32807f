// The console's keys, read through DOS.
#pragma once
#include <stdint.h>
#include "console/text.h"

// The waiting key, without echo: empty, one character, or 00h and the scan
// code. Whether it waits for one is the backend's (platform/dos_console.h).
Text poll_key();
uint16_t read_shift_state();
// Reads keys without echo until C or S comes, in either case; returns 'C' or 'S'.
uint8_t wait_for_continue_or_stop();
