// DOS names found among the entries of a Linux directory.
#include "dos_names/dos_names.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/descriptor.h"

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

namespace {

// Up to this many spellings are looked at one by one rather than listing
// the directory: a name of six letters or fewer, as the game's own files,
// costs the same in a directory of a hundred thousand files as in one of ten.
constexpr unsigned most_spellings = 64;

// The entries that differ from wanted in the case of its letters a-z and
// A-Z alone are exactly those that match it; false when one could not be
// looked at (a directory that may be listed but not searched).
bool probe_spellings(int directory, const std::string& wanted, std::vector<std::string>& entries) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < wanted.size(); ++i)
        if ((wanted[i] >= 'a' && wanted[i] <= 'z') || (wanted[i] >= 'A' && wanted[i] <= 'Z')) letters.push_back(i);
    if ((1u << std::min<size_t>(letters.size(), 31)) > most_spellings) return false;
    std::string spelling = wanted;
    for (unsigned mask = 0; mask < 1u << letters.size(); ++mask) {
        for (size_t b = 0; b < letters.size(); ++b) {
            char c = upper(std::string(1, wanted[letters[b]]))[0];
            spelling[letters[b]] = mask & (1u << b) ? char(c - 'A' + 'a') : c;
        }
        if (spelling == wanted) continue;  // the caller has looked at it
        struct stat st;
        if (fstatat(directory, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) entries.push_back(spelling);
        else if (errno != ENOENT) return false;
    }
    return true;
}

}  // namespace

Found find_entry(int directory, const std::string& wanted) {
    Found found;
    if (fstatat(directory, wanted.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) == 0) {
        found.entry = wanted;
        found.looked = true;
        return found;
    }
    std::vector<std::string> spellings;
    if (errno == ENOENT && probe_spellings(directory, wanted, spellings)) {
        found.entry = choose_entry(spellings, wanted);
        return found;
    }
    // A listing of its own, so that the caller's descriptor keeps its place.
    Descriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing.valid() ? fdopendir(listing.get()) : nullptr;
    if (!dir) {
        found.error = errno;
        return found;
    }
    listing.release();  // the listing's own now
    std::vector<std::string> entries;
    std::string key = upper(wanted);
    while (dirent* e = readdir(dir))
        if (upper(e->d_name) == key) entries.push_back(e->d_name);
    closedir(dir);
    found.entry = choose_entry(entries, wanted);
    return found;
}

}  // namespace dos_names
