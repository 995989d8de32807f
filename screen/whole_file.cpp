// Output files written to a new file and renamed into place.
#include "screen/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace screen_file {

namespace {

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
constexpr size_t temporary_suffix = 6;  // mkstemp's XXXXXX
constexpr time_t leftover_age_s = 60;   // older than any write in progress

// Temporary files a killed run left: this user's plain files of the name,
// not changed for a while, that no writer holds locked. Each writer keeps
// its own locked until it is renamed or removed.
void remove_leftovers(const std::string& directory) {
    int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return;
    }
    time_t now = time(nullptr);
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() != sizeof temporary_prefix - 1 + temporary_suffix || name.rfind(temporary_prefix, 0) != 0)
            continue;
        int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            now - held.st_mtime > leftover_age_s && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            unlinkat(dir_fd, name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

}  // namespace

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace,
                      std::string& message) {
    remove_leftovers(directory_of(path));
    std::string temporary = directory_of(path) + "/" + temporary_prefix + "XXXXXX";
    int fd = mkstemp(temporary.data());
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
                          ? renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE)
                          : rename(temporary.c_str(), path.c_str());
        ok = renamed == 0;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        message = "cannot write " + path + ": " + std::strerror(error);
    }
    return ok;
}

}  // namespace screen_file
