// The failure line: which file and DOS error, or which display, ended a run on a failure screen.
#include "host/failure_report.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos_names/dos_names.h"
#include "launcher/launcher.h"
#include "lifecycle/error_report.h"
#include "platform/dos_errors.h"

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
        case dos_error_sharing_violation: return "held by another launcher or program, waited for in vain";
        case dos_error_file_exists: return "a file, link or directory of that name is in the way";
        default: return "failed";
    }
}

std::string accepted_codes() {
    std::string list;
    for (unsigned code = 0; code <= 0xFF; ++code)
        if (display_accepted(uint16_t(code))) list += (list.empty() ? "" : " ") + hex(code, 4) + "h";
    return list;
}

constexpr off_t launch_state_block = 128;  // QTV.DAT is padded to whole blocks

// A rewrite cut between its delete and its rename leaves the new contents
// whole in QTV.$$$ alone; the launcher keeps that file, and says so here.
// Only where DOS sees no QTV.DAT in any spelling: a rename onto one would
// take the place of the file the launcher reads.
bool only_temporary_copy_left(int directory) {
    dos_names::Found state = dos_names::find_entry(directory, launch_state_dos_name);
    if (state.error != 0 || !state.entry.empty()) return false;
    std::string copy = dos_names::find_entry(directory, launch_state_temporary_dos_name).entry;
    struct stat st;
    return !copy.empty() && fstatat(directory, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0 && st.st_size % launch_state_block == 0;
}

std::string only_copy_words() {
    return std::string(launch_state_temporary_dos_name) + " holds the last whole copy of " + launch_state_dos_name +
           ": rename it " + launch_state_dos_name + " before qtv runs again";
}

// QTV.DAT missing is most often qtv started in another directory than the game's.
std::string wrong_directory_words() {
    char here[PATH_MAX];
    std::string where = getcwd(here, sizeof here) ? std::string(" in ") + here : std::string();
    return where + "; qtv runs in the game's directory: start it there, or name it: qtv DIR";
}

}  // namespace

std::string failure_report(const RunOutcome& outcome, const std::string& display_setting, int directory) {
    if (!outcome.started) return {};
    if (!display_accepted(outcome.display_code))
        return "qtv: the display code is " + hex(outcome.display_code, 4) + "h (QTV_DISPLAY=" + display_setting +
               "), not an EGA or VGA; the launcher accepts " + accepted_codes();
    // Where QTV.$$$ is the only copy, that is what the user must know first.
    std::string only_copy = only_temporary_copy_left(directory) ? only_copy_words() : std::string();
    uint8_t code = outcome.error_code;
    if (code == 0) return only_copy.empty() ? std::string() : "qtv: " + only_copy;
    std::string name = outcome.file.empty() ? "a file" : outcome.file;
    std::string line;
    if (outcome.dos_error != 0) {
        line = "qtv: " + name + ": " + dos_error_words(outcome.dos_error) + " (DOS error " + hex(outcome.dos_error, 2) +
               "h, code " + std::to_string(code) + ")";
        if (only_copy.empty() && outcome.dos_error == dos_error_file_not_found && name == launch_state_dos_name)
            line += wrong_directory_words();
    } else {
        Text words = error_words(code);
        line = "qtv: " + name + ": " + std::string(reinterpret_cast<const char*>(words + 1), words[0]) + " (code " +
               std::to_string(code) + ")";
    }
    return only_copy.empty() ? line : line + "; " + only_copy;
}
