// The running program: its PSP, where its memory lies, its stack position and its interrupt entries.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

// The segment of the program's PSP; the program's own memory starts there.
uint16_t program_psp_segment();
// Paragraphs from the PSP to the data area: PSP, code and literals. The
// memory areas begin there; start-up checks that they fit below FFFFh.
uint16_t program_image_paragraphs();
// The program's own memory, PSP:offset, as a pointer the core can use.
// Valid for any offset within the 64 KiB segment; never null.
uint8_t* program_memory(uint16_t offset);
// The far address of a byte of the program's own memory (a pointer that
// program_memory gave, or a literal of the image).
FarAddress program_far_address(const void* pointer);

// Remembers the stack position and calls body; returns when body returns
// or when program_return_to_saved_stack is called from any depth below it.
// Only one such position is kept. Written in assembly on DOS: plain C names.
extern "C" void program_run_saving_stack(void (*body)());
// Never returns: the stack is cut back to the saved position (on DOS the
// segment registers set again and interrupts on), and program_run_saving_stack
// returns. Safe from an interrupt handler that runs on the launcher's stack.
extern "C" [[noreturn]] void program_return_to_saved_stack();

// Interrupt entries that call break_handler and divide_error_handler, to be
// installed with dos_set_vector. Each is asked for just before it is
// installed: what it does not handle (a break or divide error outside the
// launcher's own code) goes to the vector it replaced.
FarAddress program_break_handler_entry();
FarAddress program_divide_handler_entry();
