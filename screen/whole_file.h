// Output files written whole or not at all: into a new file beside the
// target, which then takes the target's name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace screen_file {

enum class Replace : uint8_t { allowed, never };

// With Replace::never an existing file of that name is left alone and the
// write fails. A symbolic link in the target's place is replaced, never followed.
// directory: the target's directory, held open since it was checked; else
// (-1) the one path names now.
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace, std::string& message,
                      int directory = -1);

}  // namespace screen_file
