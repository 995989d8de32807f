// One virtual DOS file service as a layer around it sees it: every service
// goes through `serve`, so none is left out of the record or the faults.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/virtual/machine_state.h"

namespace virtual_pc {

// A refusal with a DOS error, noted for the host's account of a failure.
DosResult refused(uint16_t dos_error);
inline DosResult done(uint16_t ax) { return {false, ax}; }
// The DOS error for a host errno.
uint16_t dos_error_of(int host_errno);
// Closes the handle; a written file is on the disk first.
DosResult close_handle(MachineState& m, uint16_t handle);
// Puts the directory's entries on the disk, after a rename.
void sync_directory(MachineState& m);
// The DOS name a handle was opened by; empty for a free handle.
std::string name_of_handle(MachineState& m, uint16_t handle);

// Records the call, notes the file it concerns (`file`), runs the test's
// hook and its fault, then `body(m)` unless a fault struck; records what
// came back.
template <class Body>
DosResult serve(Call call, std::initializer_list<uint32_t> arguments, std::initializer_list<std::string_view> names,
                const std::string& file, Body&& body) {
    MachineState& m = machine();
    size_t at = m.seam.record(call, arguments, names);
    // An open, create, seek, read or write is the launcher's last work on a file.
    m.files.account.note_call(file,
                              call != Call::close_file && call != Call::delete_file && call != Call::replace_file);
    uint16_t error = m.seam.injected_error(call);
    DosResult r = error ? refused(error) : body(m);
    m.seam.returned(at, r.ax, r.carry);
    return r;
}

}  // namespace virtual_pc
