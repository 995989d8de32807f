// The failure line: which file and DOS error, or which display, ended a run on a failure screen.
#include "host/failure_report.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "dos_names/dos_names.h"
#include "files/file_slot.h"
#include "host/shell_word.h"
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

// A rewrite cut between its delete and its rename leaves the new contents
// whole in QTV.$$$ alone, padded to whole blocks as the launcher writes
// files; the launcher keeps that file, and says so here.
// Only where DOS sees no QTV.DAT in any spelling: a rename onto one would
// take the place of the file the launcher reads.
bool only_temporary_copy_left(int directory) {
    dos_names::Found state = dos_names::find_entry(directory, launch_state_dos_name);
    if (state.error != 0 || !state.entry.empty()) return false;
    std::string copy = dos_names::find_entry(directory, launch_state_temporary_dos_name).entry;
    struct stat st;
    return !copy.empty() && fstatat(directory, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0 && st.st_size % block_size == 0;
}

std::string only_copy_words() {
    return std::string(launch_state_temporary_dos_name) + " holds the last whole copy of " + launch_state_dos_name +
           ": rename it " + launch_state_dos_name + " before qtv runs again";
}

// The game directory's path, as the descriptor held open names it now.
std::string directory_path(int directory) {
    char path[PATH_MAX];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(directory)).c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// QTV.DAT missing is most often qtv started in another directory than the game's.
std::string wrong_directory_words(int directory) {
    std::string path = directory_path(directory);
    std::string where = path.empty() ? std::string() : " in " + path;
    return where + "; qtv runs in the game's directory: start it there, or name it: qtv DIR";
}

std::string this_user() { return "this user (uid " + std::to_string(geteuid()) + ")"; }

// Write permission as the virtual DOS judges it: no write bit is read-only for root too.
bool writable_at(int directory, const char* name, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (faccessat(directory, name, W_OK, AT_EACCESS | (*name ? 0 : AT_EMPTY_PATH)) == 0) return true;
    return errno == EINVAL && !*name &&
           faccessat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(directory)).c_str(), W_OK, AT_EACCESS) == 0;
}

// Where the launcher was refused a file it writes, why in Linux terms, and
// how to play anyway; empty when it is something else.
std::string not_writable_words(int directory, const std::string& dos_name) {
    std::string path = directory_path(directory);
    if (path.empty()) return {};
    std::string why;
    struct statvfs volume;
    struct stat st;
    std::string entry = dos_names::find_entry(directory, dos_name).entry;
    if (fstatvfs(directory, &volume) == 0 && (volume.f_flag & ST_RDONLY)) why = path + " is on read-only media";
    else if (fstat(directory, &st) == 0 && !writable_at(directory, "", st))
        why = "the directory " + path + " is not writable by " + this_user() + ", and the launcher rewrites " +
              launch_state_dos_name + " there";
    else if (!entry.empty() && fstatat(directory, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(st.st_mode) && !writable_at(directory, entry.c_str(), st))
        why = entry + " is not writable by " + this_user();
    if (why.empty()) return {};
    std::string base = path.substr(path.rfind('/') + 1);
    std::string copy = "~/" + shell_word(base.empty() ? std::string("game") : base);
    return "; " + why + "; to play anyway, play a copy of your own: cp -r " + shell_word(path) + " " + copy +
           " && qtv " + copy;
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
            line += wrong_directory_words(directory);
        if (outcome.dos_error == dos_error_access_denied && !outcome.file.empty())
            line += not_writable_words(directory, outcome.file);
    } else {
        Text words = error_words(code);
        line = "qtv: " + name + ": " + std::string(reinterpret_cast<const char*>(words + 1), words[0]) + " (code " +
               std::to_string(code) + ")";
    }
    return only_copy.empty() ? line : line + "; " + only_copy;
}
