// The default error report, which start-up installs in the error trap.
#pragma once
#include <stdint.h>
#include "console/text.h"

// Prints the pending error's words and file number on the screen and asks
// (C)ontinue or (S)top?; S ends the run, C clears the error and returns.
void default_error_report();
// Asks (C)ontinue or (S)top? on a line of its own, on the screen wherever
// output goes, and waits: S ends the run, C returns.
void ask_continue_or_stop();
// The words of an error code, 0 to 17; "No" for any other.
Text error_words(uint8_t code);
