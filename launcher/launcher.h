// The launcher's steps, each in a file of its own.
#pragma once
#include "launcher/variables.h"

void launch_sequence();
bool display_accepted(uint16_t code);
// The launch-state file, in the DOS current directory: the game's directory,
// and the file its rewrite goes through.
constexpr char launch_state_dos_name[] = "QTV.DAT";
constexpr char launch_state_temporary_dos_name[] = "QTV.$$$";
void load_launch_state();
void save_launch_state();
void show_title_screen();
void suspend_numlock();
void restore_numlock();
void paint_closing_screen();
[[noreturn]] void missing_file_screen();
[[noreturn]] void display_refused_screen();
