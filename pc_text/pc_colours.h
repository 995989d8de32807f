// The PC's text colours and their numbers in a terminal.
#pragma once

constexpr int pc_colours = 16;
constexpr int pc_background_colours = 8;

// The PC numbers its colours blue-first (1 blue, 4 red); ANSI red-first (1 red, 4 blue).
int terminal_colour_of_pc(int pc_colour);
