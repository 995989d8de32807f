// Ending the run, from any depth.
#pragma once

// Closes every open file and leaves through the exit path. Never returns.
[[noreturn]] void end_program();
// Back to start-up's saved stack position, and on to DOS with exit code 0.
[[noreturn]] void exit_path();
// What start-up runs after the launch sequence: vector back, block regrown, terminate.
[[noreturn]] void finish_exit();
