// The failure line: which file and DOS error, or which display, ended a run on a failure screen.
#include "host/failure_report.h"

#include <cstdio>

#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "memory/memory_areas.h"
#include "platform/dos_errors.h"

using namespace virtual_pc;

namespace {

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string dos_error_words(uint16_t error) {
    switch (error) {
        case dos_error_file_not_found: return "file not found";
        case dos_error_path_not_found: return "not a plain DOS file name";
        case dos_error_too_many_open_files: return "too many open files";
        case dos_error_access_denied: return "access denied";
        case dos_error_invalid_handle: return "invalid handle";
        case dos_error_invalid_access_code: return "invalid access code";
        default: return "failed";
    }
}

// The launcher's error codes 1-17, in its own order.
const char* const code_words[] = {
    "no error",         "end of file",       "disk full",      "file not found",  "file not open",
    "bad file name",    "bad file number",   "write only",     "read only",       "position",
    "disk error or damaged file", "path",              "memory allocation", "access denied", "file already open",
    "DOS file limit",   "cannot create lock", "fatal network",
};

// The launcher's code for a DOS refusal, as its error trap maps them; a
// failed read or write is a fatal network error whatever DOS said.
uint8_t launcher_code_of(uint16_t dos_error) {
    switch (dos_error) {
        case dos_error_file_not_found: return error_file_not_found;
        case dos_error_path_not_found: return error_path;
        case dos_error_too_many_open_files: return error_dos_file_limit;
        case dos_error_access_denied: return error_denied_access;
        case dos_error_invalid_handle: case dos_error_invalid_format: return error_bad_file_name;
        case dos_error_invalid_access_code: return error_none;  // passed over by the launcher
        default: return error_disk;
    }
}

std::string accepted_codes() {
    std::string list;
    for (unsigned code = 0; code <= 0xFF; ++code)
        if (display_accepted(uint16_t(code))) list += (list.empty() ? "" : " ") + hex(code, 4) + "h";
    return list;
}

}  // namespace

std::string failure_report(const Machine& m) {
    Machine* previous = &machine();
    use_machine(const_cast<Machine*>(&m));
    const DataArea& data = data_area();
    bool started = data.program.psp_segment != 0;  // past the memory check
    uint16_t display = launcher_variables().display_code_copy;
    use_machine(previous);
    if (!started) return {};
    if (!display_accepted(display))
        return "qtv: the display code is " + hex(display, 4) + "h (QTV_DISPLAY=" + m.config.display +
               "), not an EGA or VGA; the launcher accepts " + accepted_codes();
    uint8_t code = data.error.code;
    if (code == 0) return {};
    std::string words = code < std::size(code_words) ? code_words[code] : "error";
    for (auto r = m.refusals.rbegin(); r != m.refusals.rend(); ++r)
        if (code == error_fatal_network || launcher_code_of(r->dos_error) == code)
            return "qtv: " + r->file + ": " + dos_error_words(r->dos_error) + " (DOS error " + hex(r->dos_error, 2) +
                   "h, code " + std::to_string(code) + ")";
    std::string name = m.last_file_name.empty() ? "a file" : m.last_file_name;
    return "qtv: " + name + ": " + words + " (code " + std::to_string(code) + ")";
}
