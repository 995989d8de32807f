// The replace on the virtual PC: one rename over the held file.
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/virtual/dos_service.h"
#include "platform/virtual/unfinished_file.h"

using namespace virtual_pc;

namespace {

DosResult rename_over(MachineState& m, const char* from, const char* to, uint16_t held) {
    HostName source = resolve_dos_name(m.files, from);
    if (source.dos_error) return refused(source.dos_error);
    HostName target = resolve_dos_name(m.files, to);
    if (target.dos_error) return refused(target.dos_error);
    if (!source.exists) return refused(dos_error_file_not_found);
    if (source.link || source.not_a_file) return refused(dos_error_access_denied);
    int directory = m.files.directory();
    std::string destination = target.host_name;
    if (DosFileSystem::OpenFile* f = m.files.file(held)) {
        // The file the caller holds, at its own entry (a link in the
        // directory stays one), as long as that entry is still the file.
        struct stat held_file, entry;
        if (!f->in_directory || fstat(f->descriptor, &held_file) != 0 ||
            fstatat(directory, f->entry.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
            held_file.st_dev != entry.st_dev || held_file.st_ino != entry.st_ino)
            return refused(dos_error_access_denied);
        destination = f->entry;
    } else if (target.exists) {
        if (target.not_a_file || target.read_only || !target.in_directory) return refused(dos_error_access_denied);
        destination = target.file;
    }
    // One rename, within the directory held open: the target is either the
    // old file or the new one, never missing.
    if (::renameat(directory, source.host_name.c_str(), directory, destination.c_str()) != 0)
        return refused(dos_error_of(errno));
    sync_directory(m);
    return done(0);
}

}  // namespace

DosResult replace_file(const char* from, const char* to, uint16_t held) {
    DosResult r = serve(Call::replace_file, {held}, {from, to}, to,
                        [&](MachineState& m) { return rename_over(m, from, to, held); });
    // Renamed, or left for the caller to keep or delete.
    unfinished_file::forget();
    // Closed after the rename, so that no other writer comes between.
    if (held) close_handle(machine(), held);
    return r;
}
