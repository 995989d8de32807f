// The virtual DOS's handles over host files, the faults tests inject and a disk-space limit.
#include "platform/virtual/dos_file_system.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace virtual_pc {

DosFileSystem::~DosFileSystem() {
    for (auto& f : handles)
        if (f.descriptor >= 0) ::close(f.descriptor);
}

void DosFileSystem::fail(DosCall call, unsigned nth, uint16_t dos_error) {
    faults_.push_back({call, uses_[unsigned(call)] + nth, dos_error});
}

void DosFileSystem::limit_space(uint32_t bytes) {
    space_limited_ = true;
    space_ = bytes;
}

uint16_t DosFileSystem::injected_error(DosCall call) {
    unsigned use = ++uses_[unsigned(call)];
    for (auto f = faults_.begin(); f != faults_.end(); ++f) {
        if (f->call == call && f->at_use == use) {
            uint16_t error = f->dos_error;
            faults_.erase(f);
            return error;
        }
    }
    return 0;
}

uint32_t DosFileSystem::take_space(uint32_t wanted) {
    if (!space_limited_) return wanted;
    uint32_t taken = std::min(wanted, space_);
    space_ -= taken;
    return taken;
}

DosFileSystem::OpenFile* DosFileSystem::file(uint16_t handle) {
    if (handle < first_handle || size_t(handle - first_handle) >= handles.size()) return nullptr;
    OpenFile& f = handles[handle - first_handle];
    return f.descriptor >= 0 ? &f : nullptr;
}

uint16_t DosFileSystem::add_handle(int descriptor, uint8_t access) {
    unsigned in_use = 0;
    for (auto& f : handles) in_use += f.descriptor >= 0;
    if (in_use >= handle_limit) return 0;
    size_t i = 0;
    while (i < handles.size() && handles[i].descriptor >= 0) ++i;
    if (i == handles.size()) handles.emplace_back();
    handles[i] = {descriptor, access, {}};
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
    if (matches.empty()) return r;
    std::sort(matches.begin(), matches.end());
    if (std::find(matches.begin(), matches.end(), wanted) == matches.end()) r.host_name = matches.front();
    struct stat st;
    if (stat(r.host_name.c_str(), &st) != 0) return r;
    r.exists = true;
    r.not_a_file = !S_ISREG(st.st_mode);
    r.read_only = (st.st_mode & S_IWUSR) == 0;
    return r;
}

}  // namespace virtual_pc
