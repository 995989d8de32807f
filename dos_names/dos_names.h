// How DOS finds a file name in a Linux directory: without regard to case,
// the exact spelling first, else the first of the others in sorted order.
// The virtual DOS, qtv-command and the failure line all ask here, so that
// what one of them reports is what the others open.
#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dos_names {

// The name with its letters a-z in upper case, as DOS compares names.
std::string upper(std::string name);

// Of the entries, the one DOS takes for `wanted`; empty when none matches.
std::string choose_entry(const std::vector<std::string>& entries, const std::string& wanted);

struct Found {
    std::string entry;      // the matching entry of the directory, empty when none
    int error = 0;          // errno when the directory could not be listed
    bool looked = false;    // the entry was looked at on the way: `status` is
    struct stat status {};  // what it was then, a link itself and not its file
};

// The entry of the open directory `directory` that DOS takes for `wanted`.
// The exact spelling is looked at first, so only its absence lists the
// directory. When the listing fails, another spelling cannot be ruled out:
// `error` says so and `entry` is empty.
Found find_entry(int directory, const std::string& wanted);

}  // namespace dos_names
