// The running program: its PSP, where its memory lies, its stack position
// and the entries of its interrupt handlers.
#pragma once
#include <stdint.h>
#include "platform/far_address.h"

uint16_t program_psp_segment();
// Paragraphs from the PSP to the data area: PSP, code and literals.
uint16_t program_image_paragraphs();
// The program's own memory, PSP:offset, as a pointer the core can use.
uint8_t* program_memory(uint16_t offset);
// The far address of a byte of the program's own memory.
FarAddress program_far_address(const void* pointer);

// Remembers the stack position and calls body; returns when body returns
// or when program_return_to_saved_stack is called from any depth below it.
// Written in assembly on DOS: plain C names.
extern "C" void program_run_saving_stack(void (*body)());
extern "C" [[noreturn]] void program_return_to_saved_stack();

// Interrupt entries that call break_handler and divide_error_handler.
FarAddress program_break_handler_entry();
FarAddress program_divide_handler_entry();
