// The program's entry and its start-up steps.
#pragma once
#include <stdint.h>

// The program's entry: lays out memory, checks it, sets up and runs the launch sequence.
// Called by the start code's assembly: a plain C name.
extern "C" [[noreturn]] void start_up();

// Start-up steps, in order.
bool check_memory();        // false: too little memory, or an area beyond FFFFh
void read_display_state();  // video mode, display identification, console adoption
void initialise_state();
void install_handlers();
void shrink_block();

// The first three: the launcher's memory laid out, checked and zeroed and
// the display read, as start-up leaves them for the sequence; false when
// the memory check fails. For a step run on its own, too.
bool set_up_state();
