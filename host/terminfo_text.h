// The terminal's own control sequences, from its terminfo entry, as they are
// sent: through tputs, so a delay such as $<5> is padding and never text.
#pragma once
#include <string>

namespace terminal_display {

// A string capability, empty when the terminal has none; as terminfo has it, padding marks and all.
std::string terminfo_string(const char* name);
// A boolean capability (extended ones too, such as XT).
bool terminfo_flag(const char* name);
// A sequence as tputs sends it to the terminal set up last, for one line.
std::string padded(const std::string& sequence);
// The same for a capability.
std::string padded_capability(const char* name);

}  // namespace terminal_display
