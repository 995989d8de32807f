// INT 21h file services on the virtual PC, in the game directory held open.
#include "platform/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/virtual/dos_service.h"
#include "platform/virtual/unfinished_file.h"
#include "posix/descriptor.h"

using namespace virtual_pc;

namespace virtual_pc {

DosResult refused(uint16_t dos_error) {
    machine().files.account.note_refusal(dos_error);
    return {true, dos_error};
}

std::string name_of_handle(MachineState& m, uint16_t handle) {
    DosFileSystem::OpenFile* f = m.files.file(handle);
    return f ? f->dos_name : std::string();
}

uint16_t dos_error_of(int host_errno) {
    switch (host_errno) {
        case ENOENT: return dos_error_file_not_found;
        case ENOTDIR: return dos_error_path_not_found;
        // EXDEV: a link that leads out of the directory; ENXIO: a FIFO with no reader.
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
        case EXDEV:
        case ENXIO:
        case ELOOP: return dos_error_access_denied;
        case EMFILE:
        case ENFILE: return dos_error_too_many_open_files;
        case EEXIST: return dos_error_file_exists;
        default: return dos_error_general_failure;
    }
}

// A written file is flushed to the disk before its handle goes, as DOS
// commits a file at its close.
DosResult close_handle(MachineState& m, uint16_t handle) {
    DosFileSystem::OpenFile* f = m.files.file(handle);
    if (!f) return refused(dos_error_invalid_handle);
    int flushed = f->written ? ::fsync(f->descriptor) : 0;
    // After the writes, which would clear a set-user or set-group ID bit.
    if (flushed == 0 && f->mode_at_close) flushed = ::fchmod(f->descriptor, f->mode_at_close);
    int error = errno;
    ::close(f->descriptor);
    m.files.remove_handle(handle);
    return flushed == 0 ? done(0) : refused(dos_error_of(error));
}

void sync_directory(MachineState& m) {
    if (m.files.directory() >= 0) ::fsync(m.files.directory());
}

}  // namespace virtual_pc

namespace {

constexpr uint8_t access_mask = 0x07;
constexpr uint8_t access_reserved_bit = 0x08;
constexpr unsigned sharing_shift = 4;
constexpr uint8_t sharing_mask = 0x07;
constexpr uint8_t sharing_deny_none = 4;  // the highest sharing mode DOS knows
constexpr uint16_t attribute_read_only = 0x01;
constexpr uint16_t attribute_volume_label = 0x08;
constexpr uint16_t attribute_directory = 0x10;
constexpr uint8_t create_new_function = 0x5B;
constexpr uint8_t dos_create_new_version = 3;

DosResult add_descriptor(MachineState& m, Descriptor fd, uint8_t access, const HostName& target, const char* name) {
    uint16_t handle = m.files.add_handle(fd.get(), access, target.file, target.in_directory);
    if (handle == 0) return refused(dos_error_too_many_open_files);
    fd.release();  // the handle's now
    m.files.file(handle)->dos_name = name;
    return done(handle);
}

// Opens the file the name leads to; through a link that leads out, only to read it.
DosResult open_descriptor(MachineState& m, const HostName& target, int flags, uint8_t access, const char* name) {
    Descriptor fd(open_entry(m.files, target.host_name, flags, target.outside && access == dos_access_read));
    if (!fd.valid()) return refused(dos_error_of(errno));
    return add_descriptor(m, std::move(fd), access, target, name);
}

// Whether the descriptor is the file the entry leads to now.
bool same_file(MachineState& m, int fd, const std::string& entry) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && fstatat(m.files.directory(), entry.c_str(), &named, 0) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether the name, as resolved, may be opened with the access.
uint16_t refusal_of(const HostName& target, uint8_t access) {
    if (target.dos_error) return target.dos_error;
    // A link that dangles is an entry that cannot be opened, not a missing file to make.
    if (!target.exists) return target.link ? dos_error_access_denied : dos_error_file_not_found;
    // Checked here, since the host lets root write to any file.
    if (target.not_a_file || (target.read_only && access != dos_access_read)) return dos_error_access_denied;
    return 0;
}

// Keeps other writers out for as long as the handle is open: an exclusive
// flock, taken on the file the name still leads to once it is held (another
// program may have put a new file in its place while this one waited), and
// only while the name's fresh resolution still allows the open. A break
// ends the wait at once. `target` is the name as the caller just resolved it.
DosResult open_excluding_writers(MachineState& m, const char* name, HostName target, int flags, uint8_t access) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m.files.lock_wait_ms);
    for (bool first = true;; first = false) {
        if (!first) target = resolve_dos_name(m.files, name);
        if (uint16_t e = refusal_of(target, access)) return refused(e);
        Descriptor fd(open_entry(m.files, target.host_name, flags, target.outside && access == dos_access_read));
        if (!fd.valid()) return refused(dos_error_of(errno));
        while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return refused(dos_error_of(errno));
            if (m.break_requested) {
                fd.reset();  // the break never returns here
                dos_break(m);
            }
            if (std::chrono::steady_clock::now() >= deadline) return refused(dos_error_sharing_violation);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        HostName fresh = resolve_dos_name(m.files, name);
        if (uint16_t e = refusal_of(fresh, access)) return refused(e);
        if (same_file(m, fd.get(), fresh.host_name)) return add_descriptor(m, std::move(fd), access, fresh, name);
    }
}

// Every extended attribute of one file onto another: the access control
// list, a label, a user's own. False when one cannot be kept.
bool copy_attributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return size == 0;
    std::vector<char> names(static_cast<size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0) return false;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<size_t>(length));
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0 || ::fsetxattr(to, name, value.data(), size_t(length), 0) != 0) return false;
    }
    return true;
}

// Host open flags for a DOS access code; false for one DOS does not know.
bool host_flags(uint8_t code, int& flags) {
    uint8_t access = code & access_mask;
    uint8_t sharing = (code >> sharing_shift) & sharing_mask;
    if (code & access_reserved_bit || sharing > sharing_deny_none) return false;
    switch (access) {
        case dos_access_read: flags = O_RDONLY; return true;
        case dos_access_write: flags = O_WRONLY; return true;
        case dos_access_read_write: flags = O_RDWR; return true;
        default: return false;
    }
}

// Each service as the platform function gives it, apart from its record.

// Read-only as the open would find it; the host knows no hidden or system
// files, and what is not a file the open refuses.
DosResult get_attributes(MachineState& m, const char* name) {
    HostName target = resolve_dos_name(m.files, name);
    if (target.dos_error) return refused(target.dos_error);
    if (!target.exists) return refused(target.link ? dos_error_access_denied : dos_error_file_not_found);
    return done(uint16_t((target.read_only ? attribute_read_only : 0) | dos_attribute_archive));
}

DosResult open_file(MachineState& m, const char* name, uint8_t access) {
    int flags;
    // Before DOS 3 AL is the access code alone.
    bool sharing_known = m.dos_version_major >= dos_sharing_version;
    if (!host_flags(access, flags) || (!sharing_known && access > dos_access_read_write))
        return refused(dos_error_invalid_access_code);
    HostName target = resolve_dos_name(m.files, name);
    if (target.dos_error) return refused(target.dos_error);
    uint8_t sharing = access & (sharing_mask << sharing_shift);
    if (sharing == dos_sharing_deny_all || sharing == dos_sharing_deny_write)
        return open_excluding_writers(m, name, std::move(target), flags, access & access_mask);
    if (uint16_t e = refusal_of(target, access & access_mask)) return refused(e);
    return open_descriptor(m, target, flags, access & access_mask, name);
}

DosResult create_file(MachineState& m, const char* name, uint16_t attributes) {
    HostName target = resolve_dos_name(m.files, name);
    if (target.dos_error) return refused(target.dos_error);
    if (attributes & (attribute_volume_label | attribute_directory)) return refused(dos_error_access_denied);
    // A link that dangles or leads out is never followed to make or cut a file.
    if (target.link && !target.exists) return refused(dos_error_access_denied);
    if (target.exists && (target.not_a_file || target.read_only)) return refused(dos_error_access_denied);
    // An existing file is cut once it is held, never by a name that may lead elsewhere by then.
    Descriptor fd(target.exists ? open_entry(m.files, target.host_name, O_RDWR)
                                : ::openat(m.files.directory(), target.host_name.c_str(),
                                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid() || (target.exists && ::ftruncate(fd.get(), 0) != 0)) return refused(dos_error_of(errno));
    // A new read-only file is still written through the handle that made it.
    if (attributes & attribute_read_only) ::fchmod(fd.get(), 0444);
    return add_descriptor(m, std::move(fd), dos_access_read_write, target, name);
}

DosResult create_new_file(MachineState& m, const char* name, uint16_t attributes, uint16_t replacing) {
    // DOS 2 knows no AH=5Bh and answers as to any function it does not know:
    // AL=00h, nothing done, the flags as they went in; the platform's calls
    // go in with the carry set, so nothing done reads as a failure.
    if (m.dos_version_major < dos_create_new_version) return {true, uint16_t(create_new_function << 8)};
    HostName target = resolve_dos_name(m.files, name);
    if (target.dos_error) return refused(target.dos_error);
    if (attributes & (attribute_volume_label | attribute_directory)) return refused(dos_error_access_denied);
    if (target.exists || target.link) return refused(dos_error_file_exists);
    // The new file is to take the place of the open one by a rename: that
    // keeps it what it was only for a file of its own in this directory,
    // whose owner and group the new one can be given.
    struct stat old {};
    if (replacing) {
        DosFileSystem::OpenFile* f = m.files.file(replacing);
        if (!f) return refused(dos_error_invalid_handle);
        if (fstat(f->descriptor, &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink != 1 || !f->in_directory)
            return refused(dos_error_access_denied);
    }
    Descriptor fd(replacing ? unfinished_file::make(m.files.directory(), target.host_name.c_str(),
                                                    O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600,
                                                    m.files.file(replacing)->descriptor)
                            : ::openat(m.files.directory(), target.host_name.c_str(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return refused(dos_error_of(errno));
    if (replacing) {
        struct stat made;
        int made_fd = fd.get();
        bool kept = fstat(made_fd, &made) == 0 &&
                    ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                     ::fchown(made_fd, old.st_uid, old.st_gid) == 0) &&
                    copy_attributes(m.files.file(replacing)->descriptor, made_fd) &&
                    ::fchmod(made_fd, old.st_mode & 0777) == 0;
        if (!kept) {
            fd.reset();
            unfinished_file::forget(target.host_name.c_str());
            ::unlinkat(m.files.directory(), target.host_name.c_str(), 0);
            return refused(dos_error_access_denied);
        }
    }
    target.file = target.host_name;
    DosResult r = add_descriptor(m, std::move(fd), dos_access_read_write, target, name);
    // Bits above 0777 come at the close, after the writes that would clear the
    // set-ID ones; the copy has the rest already.
    if (!r.carry && replacing && (old.st_mode & 07000)) m.files.file(r.ax)->mode_at_close = old.st_mode & 07777;
    return r;
}

DosResult seek_from_start(MachineState& m, uint16_t handle, uint32_t offset) {
    DosFileSystem::OpenFile* f = m.files.file(handle);
    if (!f) return refused(dos_error_invalid_handle);
    off_t at = ::lseek(f->descriptor, off_t(offset), SEEK_SET);
    if (at < 0) return refused(dos_error_of(errno));
    return done(uint16_t(at));
}

// Reads up to count bytes, as many as the file holds.
DosResult read_into(MachineState& m, uint16_t handle, uint8_t* buffer, uint16_t count) {
    DosFileSystem::OpenFile* f = m.files.file(handle);
    if (!f) return refused(dos_error_invalid_handle);
    if (f->access == dos_access_write) return refused(dos_error_access_denied);
    uint16_t got = 0;
    while (got < count) {
        ssize_t n = ::read(f->descriptor, buffer + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused(dos_error_of(errno));
        if (n == 0) break;
        got = uint16_t(got + n);
    }
    return done(got);
}

DosResult read_file_far(MachineState& m, uint16_t handle, FarAddress buffer, uint16_t count) {
    std::vector<uint8_t> bytes(count);
    DosResult r = read_into(m, handle, bytes.data(), count);
    if (r.carry) return r;
    uint32_t at = MachineState::linear_of(buffer.segment, 0) + buffer.offset;
    // Into plain memory as one copy; where an adapter may decode, byte by byte.
    if (at + r.ax <= video_window_start) std::memcpy(m.memory.data() + at, bytes.data(), r.ax);
    else
        for (uint16_t i = 0; i < r.ax; ++i) m.write(at + i, bytes[i]);
    return r;
}

DosResult write_file(MachineState& m, uint16_t handle, const void* buffer, uint16_t count) {
    DosFileSystem::OpenFile* f = m.files.file(handle);
    if (!f) return refused(dos_error_invalid_handle);
    if (f->access == dos_access_read) return refused(dos_error_access_denied);
    if (count == 0) {
        // DOS cuts the file at the file position on a write of 0 bytes.
        off_t at = ::lseek(f->descriptor, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(f->descriptor, at) != 0) return refused(dos_error_of(errno));
        f->written = true;
        return done(0);
    }
    // A full disk is a short count, not an error. Only bytes beyond the end
    // need new room; those within the file go into blocks it has.
    struct stat st;
    off_t at = ::lseek(f->descriptor, 0, SEEK_CUR);
    if (at < 0 || ::fstat(f->descriptor, &st) != 0) return refused(dos_error_of(errno));
    uint32_t within = at < st.st_size ? uint32_t(std::min<off_t>(st.st_size - at, count)) : 0;
    uint16_t room = uint16_t(within + m.seam.take_space(count - within));
    auto* bytes = static_cast<const uint8_t*>(buffer);
    uint16_t put = 0;
    while (put < room) {
        ssize_t n = ::write(f->descriptor, bytes + put, room - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ENOSPC || errno == EFBIG)) break;  // a full disk or a file-size limit
        if (n < 0) return refused(dos_error_of(errno));
        put = uint16_t(put + n);
    }
    if (put) f->written = true;
    return done(put);
}

// Only a file is removed: a link or a directory is refused, whatever it leads to.
DosResult delete_file(MachineState& m, const char* name) {
    HostName target = resolve_dos_name(m.files, name);
    if (target.dos_error) return refused(target.dos_error);
    if (!target.exists && !target.link) return refused(dos_error_file_not_found);
    if (target.link || target.not_a_file || target.read_only) return refused(dos_error_access_denied);
    if (::unlinkat(m.files.directory(), target.host_name.c_str(), 0) != 0) return refused(dos_error_of(errno));
    unfinished_file::forget(target.host_name.c_str());
    return done(0);
}

}  // namespace

// The platform functions, each through the one wrapper.

uint8_t dos_get_version_major() {
    MachineState& m = machine();
    m.seam.returned(m.seam.record(Call::get_version, {}), m.dos_version_major);
    return m.dos_version_major;
}

uint16_t dos_get_attributes(const char* name) {
    DosResult r =
        serve(Call::get_attributes, {}, {name}, name, [&](MachineState& m) { return get_attributes(m, name); });
    return r.carry ? 0 : r.ax;
}

DosResult dos_open_file(const char* name, uint8_t access) {
    return serve(Call::open_file, {access}, {name}, name, [&](MachineState& m) { return open_file(m, name, access); });
}

DosResult dos_create_file(const char* name, uint16_t attributes) {
    return serve(Call::create_file, {attributes}, {name}, name,
                 [&](MachineState& m) { return create_file(m, name, attributes); });
}

DosResult dos_create_new_file(const char* name, uint16_t attributes, uint16_t replacing) {
    return serve(Call::create_new_file, {attributes, replacing}, {name}, name,
                 [&](MachineState& m) { return create_new_file(m, name, attributes, replacing); });
}

DosResult dos_seek_from_start(uint16_t handle, uint32_t offset) {
    return serve(Call::seek_from_start, {handle, offset}, {}, name_of_handle(machine(), handle),
                 [&](MachineState& m) { return seek_from_start(m, handle, offset); });
}

DosResult dos_read_file(uint16_t handle, void* buffer, uint16_t count) {
    return serve(Call::read_file, {handle, count}, {}, name_of_handle(machine(), handle),
                 [&](MachineState& m) { return read_into(m, handle, static_cast<uint8_t*>(buffer), count); });
}

DosResult dos_read_file_far(uint16_t handle, FarAddress buffer, uint16_t count) {
    return serve(Call::read_file, {handle, buffer.segment, buffer.offset, count}, {}, name_of_handle(machine(), handle),
                 [&](MachineState& m) { return read_file_far(m, handle, buffer, count); });
}

DosResult dos_write_file(uint16_t handle, const void* buffer, uint16_t count) {
    return serve(Call::write_file, {handle, count}, {}, name_of_handle(machine(), handle),
                 [&](MachineState& m) { return write_file(m, handle, buffer, count); });
}

DosResult dos_close_file(uint16_t handle) {
    return serve(Call::close_file, {handle}, {}, name_of_handle(machine(), handle),
                 [&](MachineState& m) { return close_handle(m, handle); });
}

DosResult dos_delete_file(const char* name) {
    return serve(Call::delete_file, {}, {name}, name, [&](MachineState& m) { return delete_file(m, name); });
}
