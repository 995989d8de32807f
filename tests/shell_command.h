// A command line run as a shell user runs it, in the current directory, with
// none of the settings qtv and qtv-command read: a developer's own cannot change a test.
#pragma once
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/settings.h"

struct ShellResult {
    int exit_code = -1;  // -1: not a normal exit
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Under bash; standard error is collected outside the directory, which stays as the command leaves it.
inline ShellResult shell(const std::string& line) {
    ShellResult r;
    char errors_path[] = "/tmp/qtv-shell-errors-XXXXXX";
    int fd = mkstemp(errors_path);
    if (fd < 0) return r;
    close(fd);
    std::string script = "unset";
    for (const std::string& name : setting_names()) script += " " + name;
    script += "; " + line;
    std::string quoted;
    for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::array<char, 4096> buffer;
    size_t n;
    if (FILE* p = popen(("bash -c '" + quoted + "' 2>" + errors_path).c_str(), "r")) {
        while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.output.append(buffer.data(), n);
        int status = pclose(p);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* e = std::fopen(errors_path, "rb")) {
        while ((n = fread(buffer.data(), 1, buffer.size(), e)) > 0) r.errors.append(buffer.data(), n);
        std::fclose(e);
    }
    unlink(errors_path);
    return r;
}
