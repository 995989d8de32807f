// Output files written to a new file and renamed into place.
#include "screen/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <png.h>

#include "files/image_load.h"
#include "posix/descriptor.h"

namespace screen_file {

namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

constexpr char temporary_prefix[] = ".qtv-screen-";
constexpr size_t temporary_suffix = 6;  // as mkstemp's XXXXXX
constexpr time_t leftover_age_s = 60;   // older than any write in progress

// A cut write holds nothing or the start of what was written: a picture or a
// closing-screen file. A user's own file that happens to bear the name
// begins otherwise and is kept.
bool begins_as_ours(int fd) {
    png_byte start[8];
    ssize_t n = pread(fd, start, sizeof start, 0);
    if (n < 0) return false;
    if (n == 0) return true;
    return start[0] == image_signature || png_sig_cmp(start, 0, size_t(n)) == 0;
}

// Temporary files a killed run left: this user's plain files of the name,
// not changed for a while, that no writer holds locked, holding what a cut
// write leaves. Each writer keeps its own locked until it is renamed or
// removed.
void remove_leftovers(int directory) {
    Descriptor listing(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing.valid() ? fdopendir(listing.get()) : nullptr;
    if (!dir) return;
    int dir_fd = listing.release();  // the listing's own now
    time_t now = time(nullptr);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() != sizeof temporary_prefix - 1 + temporary_suffix || name.rfind(temporary_prefix, 0) != 0)
            continue;
        Descriptor file(openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        int fd = file.get();
        if (fd < 0) continue;
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            now - held.st_mtime > leftover_age_s && begins_as_ours(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            unlinkat(dir_fd, name.c_str(), 0);
    }
    closedir(dir);
}

// A new file of a name no other has, as mkstemp makes, in the directory held.
int make_temporary(int directory, std::string& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[temporary_suffix];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
        name = temporary_prefix;
        for (unsigned char r : random) name += letters[r % (sizeof letters - 1)];
        int fd = openat(directory, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace, std::string& message,
                      int directory) {
    // The caller's directory, else one opened here and closed on the way out.
    Descriptor opened(directory >= 0 ? -1 : open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int held = directory >= 0 ? directory : opened.get();
    if (held < 0) {
        message = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string name = name_of(path), temporary;
    remove_leftovers(held);
    int fd = make_temporary(held, temporary);
    if (fd < 0) {
        message = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    flock(fd, LOCK_EX);  // ours while it is written, never another run's leftover
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        int renamed = replace == Replace::never
                          ? renameat2(held, temporary.c_str(), held, name.c_str(), RENAME_NOREPLACE)
                          : renameat(held, temporary.c_str(), held, name.c_str());
        ok = renamed == 0;
        error = errno;
    }
    if (!ok) {
        unlinkat(held, temporary.c_str(), 0);
        message = "cannot write " + path + ": " + std::strerror(error);
    }
    return ok;
}

}  // namespace screen_file
