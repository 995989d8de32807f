// The break and divide-error handlers that the interrupt entries call.
#pragma once

// Called by the interrupt entries' assembly: plain C names.
// INT 23h: the run ends through end_program.
extern "C" [[noreturn]] void break_handler();
// INT 0: asks (C)ontinue or (S)top?; returns on C, the interrupted result taken as 0.
extern "C" void divide_error_handler();
