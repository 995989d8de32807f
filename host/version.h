// The version of qtv and its tools and the licence they are under: what each
// program's --version prints and each manual page says.
#pragma once
#include <string>

#include "qtv_version.h"

namespace version {

constexpr const char* licence_line =
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/old-licenses/gpl-2.0.html>.";

// The licence as a manual page says it, after the program's name.
constexpr const char* licence_paragraph =
    " is free software: you may redistribute it and/or modify it under the terms of the GNU General Public "
    "License as published by the Free Software Foundation, either version 2 of the License, or (at your option) "
    "any later version. There is NO WARRANTY, to the extent permitted by law.";

// --version: the name and version, then the licence, as GNU programs print it.
inline std::string version_text(const char* program) {
    return std::string(program) + " " + qtv_version + "\n" + licence_line +
           "\nThis is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace version
