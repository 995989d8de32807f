// The virtual DOS's handles over host files and its names resolved in the host directory.
#include "platform/virtual/dos_file_system.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virtual_pc {

DosFileSystem::~DosFileSystem() {
    for (auto& f : handles)
        if (f.descriptor >= 0) ::close(f.descriptor);
}

DosFileSystem::OpenFile* DosFileSystem::file(uint16_t handle) {
    if (handle < first_handle || size_t(handle - first_handle) >= handles.size()) return nullptr;
    OpenFile& f = handles[handle - first_handle];
    return f.descriptor >= 0 ? &f : nullptr;
}

uint16_t DosFileSystem::add_handle(int descriptor, uint8_t access, const std::string& path, bool in_directory) {
    unsigned in_use = 0;
    for (auto& f : handles) in_use += f.descriptor >= 0;
    if (in_use >= handle_limit) return 0;
    size_t i = 0;
    while (i < handles.size() && handles[i].descriptor >= 0) ++i;
    if (i == handles.size()) handles.emplace_back();
    handles[i] = {descriptor, access, false, in_directory, path, {}};
    return uint16_t(first_handle + i);
}

void DosFileSystem::remove_handle(uint16_t handle) {
    if (OpenFile* f = file(handle)) f->descriptor = -1;
}

namespace {

// Characters DOS does not take in a file name.
bool forbidden(unsigned char c) {
    return c <= 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr;
}

// The name without a trailing dot, if it is a plain 8.3 name; else empty.
std::string plain_name(const char* name) {
    std::string s = name;
    size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : s.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return {};
    for (unsigned char c : base + extension)
        if (forbidden(c)) return {};
    return extension.empty() ? base : base + "." + extension;
}

std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

namespace {

// The canonical path of p, or empty when it cannot be found (a dangling link).
std::string canonical(const std::string& p) {
    char resolved[PATH_MAX];
    return realpath(p.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string parent_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Write permission as the system gives it to the running user. A file with
// no write permission bit at all counts as read-only for root too, whom the
// system lets write anything, as DOS refuses a read-only file to everyone.
bool writable(const std::string& file, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

HostName resolve_dos_name(const char* name) {
    HostName r;
    std::string wanted = plain_name(name);
    if (wanted.empty()) {
        r.dos_error = dos_error_path_not_found;
        return r;
    }
    std::vector<std::string> matches;
    if (DIR* dir = opendir(".")) {
        while (dirent* e = readdir(dir))
            if (upper(e->d_name) == upper(wanted)) matches.push_back(e->d_name);
        closedir(dir);
    }
    r.host_name = wanted;
    r.file = wanted;
    if (matches.empty()) return r;
    std::sort(matches.begin(), matches.end());
    if (std::find(matches.begin(), matches.end(), wanted) == matches.end()) r.host_name = matches.front();
    r.file = r.host_name;
    struct stat st;
    if (lstat(r.host_name.c_str(), &st) != 0) return r;
    r.in_directory = true;
    if (S_ISLNK(st.st_mode)) {
        r.link = true;
        std::string directory = canonical(".");
        std::string target = canonical(r.host_name);
        r.outside = target.empty() || target.compare(0, directory.size() + 1, directory + "/") != 0;
        if (target.empty() || stat(target.c_str(), &st) != 0) return r;
        r.file = target;
        r.in_directory = parent_of(target) == directory;
    }
    r.exists = true;
    r.not_a_file = !S_ISREG(st.st_mode);
    r.read_only = r.outside || !writable(r.file, st);
    return r;
}

}  // namespace virtual_pc
