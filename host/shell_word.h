// A path or name as a word that a shell takes as it is, for the commands
// that the messages offer to be copied.
#pragma once
#include <string>

// The text alone where no character is special; else in double quotes where
// that needs no backslash (printed lines double backslashes); else in single quotes.
std::string shell_word(const std::string& text);
