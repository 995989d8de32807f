// The made file noted where a signal handler can read it, and removed from there.
#include "platform/virtual/unfinished_file.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t noted = 0;
int noted_directory = -1;
int noted_replacing = -1;
char noted_name[256];
dev_t noted_device = 0;
ino_t noted_inode = 0;

}  // namespace

namespace virtual_pc::unfinished_file {

int make(int directory, const char* name, int flags, unsigned mode, int replacing) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    int fd = ::openat(directory, name, flags | O_CREAT | O_EXCL, mode);
    int error = errno;
    struct stat made {};
    if (fd >= 0 && std::strlen(name) < sizeof noted_name && fstat(fd, &made) == 0) {
        noted = 0;
        std::strcpy(noted_name, name);
        noted_directory = directory;
        noted_replacing = replacing;
        noted_device = made.st_dev;
        noted_inode = made.st_ino;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        noted = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void forget() { noted = 0; }

void forget(const char* name) {
    if (noted && std::strcmp(name, noted_name) == 0) noted = 0;
}

void remove() {
    if (!noted) return;
    noted = 0;
    struct stat entry {
    }, replaced{};
    if (fstatat(noted_directory, noted_name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_dev != noted_device ||
        entry.st_ino != noted_inode)
        return;
    if (fstat(noted_replacing, &replaced) != 0 || replaced.st_nlink == 0) return;
    unlinkat(noted_directory, noted_name, 0);
}

}  // namespace virtual_pc::unfinished_file
