// The virtual DOS's files: handles over the host's current directory, taken
// afresh at every call. A DOS name is a plain 8.3 name, matched without regard
// to case. A file the running user may not write is a read-only DOS file, and
// so is one reached through a link that leads out of the directory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/virtual/file_account.h"
#include "posix/descriptor.h"

namespace virtual_pc {

struct DosFileSystem {
    DosFileSystem() = default;
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;
    ~DosFileSystem();

    struct OpenFile {
        int descriptor = -1;         // -1: the handle is free
        uint8_t access = 0;          // dos_access_*
        bool written = false;        // the close flushes it to the disk, as DOS commits a file at its close
        bool in_directory = false;   // the file itself lies in the game directory, not only its name
        std::string entry;           // then its entry there (a link's target, not the link)
        unsigned mode_at_close = 0;  // the mode the close gives the file (0: as it is)
        std::string dos_name;        // as the program named it
    };
    static constexpr uint16_t first_handle = 5;  // 0-4 are the standard devices
    // FILES=20 less the five standard handles; tests may lower it.
    unsigned handle_limit = 15;
    // How long an open that keeps other writers out waits for the one that
    // has the file, before it is refused as a sharing violation.
    unsigned lock_wait_ms = 5000;
    std::vector<OpenFile> handles;  // handle first_handle + i
    FileAccount account;

    OpenFile* file(uint16_t handle);
    // A free handle for the descriptor, or 0 when the limit is reached.
    uint16_t add_handle(int descriptor, uint8_t access, const std::string& entry, bool in_directory);
    void remove_handle(uint16_t handle);

    // The game directory, held open: the one handed over, else the
    // process's current directory at the first call. Every name is taken
    // relative to it, never through a path, so a directory swapped on the
    // way to it later leads nowhere else. -1 when it cannot be opened.
    int directory();
    void hold_directory(Descriptor directory) { directory_ = std::move(directory); }
    // Whether links are followed by openat2's RESOLVE_BENEATH; tests turn it
    // off to run the check of the opened descriptor that older kernels get.
    bool resolve_beneath = true;

private:
    Descriptor directory_;
};

// A DOS name resolved in the game directory. A symbolic link is followed to
// the file it names; whether that file lies in the directory (or below it)
// decides what may be done through it. What the resolution found is a
// verdict of that moment: the opens check again on the descriptor.
struct HostName {
    uint16_t dos_error = 0;     // 03h for a name that is not a plain 8.3 name
    bool exists = false;        // the entry names a file (through its links)
    bool link = false;          // the entry is a symbolic link, dangling or not
    bool outside = false;       // a link that dangles or leads out of the directory
    bool in_directory = false;  // the file is an entry of the directory itself
    bool not_a_file = false;    // a directory, device or pipe: DOS refuses it
    bool read_only = false;     // the running user may not write it (see above)
    std::string host_name;      // the matching entry, else the DOS name as given
    std::string file;           // when in_directory, the file's own entry (a link's target), for renames
};

// Exact spelling first; of several other spellings, the first in sorted order.
HostName resolve_dos_name(DosFileSystem& files, const char* name);

// Opens the entry `name` of the directory `directory`. A link is followed
// only to a file beneath the directory (else EXDEV), unless `anywhere`:
// reading through a link that leads out is allowed. Never blocks (a FIFO
// opens at once) and gives only a plain file (else EACCES). No O_CREAT, no
// O_TRUNC: the caller cuts a file once it holds the right one.
int open_entry(DosFileSystem& files, const std::string& name, int flags, bool anywhere = false);

}  // namespace virtual_pc
