// The virtual DOS's handles over host files and its names resolved in the host directory.
#include "platform/virtual/dos_file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "dos_names/dos_names.h"

namespace virtual_pc {

DosFileSystem::~DosFileSystem() {
    for (auto& f : handles)
        if (f.descriptor >= 0) ::close(f.descriptor);
}

int DosFileSystem::directory() {
    if (!directory_.valid()) directory_.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory_.get();
}

DosFileSystem::OpenFile* DosFileSystem::file(uint16_t handle) {
    if (handle < first_handle || size_t(handle - first_handle) >= handles.size()) return nullptr;
    OpenFile& f = handles[handle - first_handle];
    return f.descriptor >= 0 ? &f : nullptr;
}

uint16_t DosFileSystem::add_handle(int descriptor, uint8_t access, const std::string& entry, bool in_directory) {
    unsigned in_use = 0;
    for (auto& f : handles) in_use += f.descriptor >= 0;
    if (in_use >= handle_limit) return 0;
    size_t i = 0;
    while (i < handles.size() && handles[i].descriptor >= 0) ++i;
    if (i == handles.size()) handles.emplace_back();
    handles[i] = {descriptor, access, false, in_directory, entry, 0, {}};
    return uint16_t(first_handle + i);
}

void DosFileSystem::remove_handle(uint16_t handle) {
    if (OpenFile* f = file(handle)) f->descriptor = -1;
}

namespace {

// Characters DOS does not take in a file name.
bool forbidden(unsigned char c) { return c <= 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", c) != nullptr; }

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

}  // namespace

namespace {

std::string path_of_descriptor(int fd) {
    char link[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, size_t(n)) : std::string();
}

// Where openat2 is missing: the file opened lies beneath the directory,
// as /proc names both descriptors now.
bool beneath(int fd, int directory) {
    std::string file = path_of_descriptor(fd), top = path_of_descriptor(directory);
    return !file.empty() && !top.empty() && file.compare(0, top.size() + 1, top + "/") == 0;
}

// Opens for real the file an O_PATH descriptor names, and closes that: only
// a plain file, so that no device or FIFO is ever opened, even to be refused.
int open_file_of_path(Descriptor path, int flags) {
    struct stat st;
    if (!path.valid() || fstat(path.get(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return ::open(("/proc/self/fd/" + std::to_string(path.get())).c_str(), flags | O_CLOEXEC);
}

// The entry opened with links followed only as far as the directory reaches.
int open_beneath(DosFileSystem& files, const std::string& name, int flags) {
    int directory = files.directory();
    if (files.resolve_beneath) {
        open_how how{};
        how.flags = uint64_t(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        long fd = syscall(SYS_openat2, directory, name.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return int(fd);
    }
    // Without openat2: the name resolved first to a descriptor that opens
    // nothing, and only what it finds beneath the directory opened.
    Descriptor path(::openat(directory, name.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW)));
    if (!path.valid()) return -1;
    if (!beneath(path.get(), directory)) {
        errno = EXDEV;
        return -1;
    }
    return flags & O_PATH ? path.release() : open_file_of_path(std::move(path), flags);
}

// Write permission as the system gives it to the running user. A file with
// no write permission bit at all counts as read-only for root too, whom the
// system lets write anything, as DOS refuses a read-only file to everyone.
bool has_write_bits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

bool writable(int fd, const struct stat& st) {
    if (!has_write_bits(st)) return false;
    if (faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) return true;
    // Kernels before 5.8 take no empty path here: the descriptor's /proc name.
    return errno == EINVAL &&
           faccessat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), W_OK, AT_EACCESS) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The entry of the directory that a link names directly, when the file it
// leads to (`target`) is that entry; else empty.
std::string entry_linked(int directory, const std::string& link, const struct stat& target) {
    char text[PATH_MAX];
    ssize_t n = readlinkat(directory, link.c_str(), text, sizeof text - 1);
    if (n <= 0) return {};
    std::string name(text, size_t(n));
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    struct stat st;
    if (name.empty() || name.find('/') != std::string::npos ||
        fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        !same_file(st, target))
        return {};
    return name;
}

}  // namespace

int open_entry(DosFileSystem& files, const std::string& name, int flags, bool anywhere) {
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor fd(
        anywhere ? open_file_of_path(Descriptor(::openat(files.directory(), name.c_str(), O_PATH | O_CLOEXEC)), flags)
                 : open_beneath(files, name, flags));
    if (!fd.valid()) return -1;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.reset();
        errno = EACCES;
        return -1;
    }
    // F_SETFL takes only the status flags: these are the open's own.
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd.release();
}

HostName resolve_dos_name(DosFileSystem& files, const char* name) {
    HostName r;
    std::string wanted = plain_name(name);
    if (wanted.empty()) {
        r.dos_error = dos_error_path_not_found;
        return r;
    }
    int directory = files.directory();
    r.host_name = wanted;
    r.file = wanted;
    // No descriptor for the directory: say why, as a failed listing does.
    dos_names::Found found = directory < 0 ? dos_names::Found{{}, errno} : dos_names::find_entry(directory, wanted);
    if (found.error != 0) {
        // A directory that may be searched but not listed, or no descriptor
        // left: another spelling cannot be ruled out, so the name is not
        // reported missing.
        r.dos_error =
            found.error == EMFILE || found.error == ENFILE ? dos_error_too_many_open_files : dos_error_access_denied;
        return r;
    }
    if (found.entry.empty()) return r;
    r.host_name = found.entry;
    r.file = r.host_name;
    struct stat st = found.status;
    if (!found.looked && fstatat(directory, r.host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone meanwhile is missing; a failure to look is no word that it is,
        // lest a caller make anew a file that is there.
        if (errno != ENOENT)
            r.dos_error =
                errno == EMFILE || errno == ENFILE ? dos_error_too_many_open_files : dos_error_general_failure;
        return r;
    }
    r.in_directory = true;
    Descriptor target;
    if (!S_ISLNK(st.st_mode)) {
        r.exists = true;
        r.not_a_file = !S_ISREG(st.st_mode);
        // The entry itself asked, never a link's file; kernels before 5.8,
        // which have no faccessat2, through a descriptor of it.
        bool bits = has_write_bits(st);
        long asked =
            bits ? syscall(SYS_faccessat2, directory, r.host_name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) : -1;
        if (!bits || asked == 0 || errno != ENOSYS) {
            r.read_only = asked != 0;
            return r;
        }
        target.reset(::openat(directory, r.host_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    } else {
        r.link = true;
        target.reset(open_beneath(files, r.host_name, O_PATH));
        if (!target.valid()) {
            // Dangling, or leading out: what it leads to may only be read.
            r.outside = true;
            r.in_directory = false;
            if (fstatat(directory, r.host_name.c_str(), &st, 0) != 0) return r;
        } else {
            fstat(target.get(), &st);
            r.file = entry_linked(directory, r.host_name, st);
            r.in_directory = !r.file.empty();
        }
    }
    // No descriptor left to look at the file with: said so, not "read-only".
    if (!target.valid() && (errno == EMFILE || errno == ENFILE)) r.dos_error = dos_error_too_many_open_files;
    r.exists = true;
    r.not_a_file = !S_ISREG(st.st_mode);
    r.read_only = r.outside || !target.valid() || !writable(target.get(), st);
    return r;
}

}  // namespace virtual_pc
