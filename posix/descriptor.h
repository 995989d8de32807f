// A Linux file descriptor with one owner, closed when the owner lets it go,
// so that no way out of a function leaves one open.
#pragma once
#include <cerrno>
#include <unistd.h>

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The descriptor handed on to a new owner; this one holds none.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the one held, keeping errno as the failure before it left it.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            int error = errno;
            ::close(fd_);
            errno = error;
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};
