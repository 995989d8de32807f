// DOS names found among the entries of a Linux directory.
#include "dos_names/dos_names.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos_names {

std::string upper(std::string name) {
    for (auto& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

std::string choose_entry(const std::vector<std::string>& entries, const std::string& wanted) {
    std::string key = upper(wanted), chosen;
    for (const auto& e : entries) {
        if (e == wanted) return e;
        if (upper(e) == key && (chosen.empty() || e < chosen)) chosen = e;
    }
    return chosen;
}

Found find_entry(int directory, const std::string& wanted) {
    Found found;
    struct stat st;
    if (fstatat(directory, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        found.entry = wanted;
        return found;
    }
    // A listing of its own, so that the caller's descriptor keeps its place.
    int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (!dir) {
        found.error = errno;
        if (listing >= 0) ::close(listing);
        return found;
    }
    std::vector<std::string> entries;
    std::string key = upper(wanted);
    while (dirent* e = readdir(dir))
        if (upper(e->d_name) == key) entries.push_back(e->d_name);
    closedir(dir);
    found.entry = choose_entry(entries, wanted);
    return found;
}

}  // namespace dos_names
