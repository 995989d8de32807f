// The replace on the virtual PC: one rename over the held file.
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>

#include "platform/virtual/dos_service.h"

using namespace virtual_pc;

namespace {

DosResult rename_over(Machine& m, const char* from, const char* to, uint16_t held) {
    HostName source = resolve_dos_name(from);
    if (source.dos_error) return refused(source.dos_error);
    HostName target = resolve_dos_name(to);
    if (target.dos_error) return refused(target.dos_error);
    if (!source.exists) return refused(dos_error_file_not_found);
    if (source.link || source.not_a_file) return refused(dos_error_access_denied);
    std::string destination = target.host_name;
    if (DosFileSystem::OpenFile* f = m.files.file(held)) {
        // The file the caller holds, where the name leads (a link in the directory stays one).
        if (!f->in_directory) return refused(dos_error_access_denied);
        destination = f->path;
    } else if (target.exists) {
        if (target.not_a_file || target.read_only || !target.in_directory) return refused(dos_error_access_denied);
        destination = target.file;
    }
    // One rename(2): the target is either the old file or the new one, never missing.
    if (::rename(source.host_name.c_str(), destination.c_str()) != 0) return refused(dos_error_of(errno));
    sync_directory();
    return done(0);
}

}  // namespace

DosResult replace_file(const char* from, const char* to, uint16_t held) {
    DosResult r = serve(Call::replace_file, {held}, {from, to}, to,
                        [&](Machine& m) { return rename_over(m, from, to, held); });
    // Closed after the rename, so that no other writer comes between.
    if (held) close_handle(machine(), held);
    return r;
}
