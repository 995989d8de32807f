// Output files written to a new file and renamed into place.
#include "screen/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

}  // namespace

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, Replace replace,
                      std::string& message) {
    std::string temporary = directory_of(path) + "/.qtv-screen-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        message = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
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
