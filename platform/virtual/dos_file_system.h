#pragma once
// The virtual DOS's files: handles over the host's current directory.
#include <cstdint>
#include <string>

namespace virtual_pc {

struct DosFileSystem {
    std::string directory = ".";
};

}  // namespace virtual_pc
