#pragma once

// INT 23h: the run ends through end_program.
[[noreturn]] void break_handler();
// INT 0: asks (C)ontinue or (S)top?; returns on C, the interrupted result taken as 0.
void divide_error_handler();
