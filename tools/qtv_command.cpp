// qtv-command: the command processor of the virtual PC. Given "/C NAME" it runs
// NAME from the current directory, found without regard to case: a host
// executable named NAME, or NAME.COM, NAME.EXE or NAME.BAT under dosbox,
// which needs a graphical display. dosbox mounts the directory as C:, runs
// the program and exits; its own console output goes to standard error, so
// it never reaches the launcher's output or its page.
// --version (-V) prints its version and licence.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_names/dos_names.h"
#include "host/setting_names.h"
#include "host/version.h"

namespace {

// The entry of the current directory that DOS takes for `wanted`.
std::string find_entry(const std::string& wanted) { return dos_names::find_entry(AT_FDCWD, wanted).entry; }

bool is_executable_file(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(name.c_str(), X_OK) == 0;
}

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string candidate = all.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

bool have_display() {
    for (const char* name : display_settings) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

int run(const std::vector<std::string>& argv, bool output_to_errors = false) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("qtv-command: fork");
        return 1;
    }
    if (pid == 0) {
        if (output_to_errors) dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(args[0], args.data());
        std::fprintf(stderr, "qtv-command: cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exit_code_of(status);
}

int usage() {
    std::fprintf(stderr,
                 "usage: qtv-command /C NAME\n"
                 "Runs NAME from the current directory: a program named NAME,\n"
                 "or NAME.COM, NAME.EXE or NAME.BAT under dosbox.\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::fputs(version::version_text("qtv-command").c_str(), stdout);
        return 0;
    }
    if (argc != 3 || dos_names::upper(argv[1]) != "/C" || !*argv[2] || std::strchr(argv[2], '/')) return usage();
    std::string name = argv[2];

    std::string host = find_entry(name);
    if (!host.empty() && is_executable_file(host)) return run({"./" + host});

    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
        std::string dos = find_entry(name + extension);
        if (dos.empty()) continue;
        if (!have_display()) {
            std::fprintf(stderr,
                         "qtv-command: %s is a DOS program; dosbox runs it only in a graphical display,"
                         " and neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                         dos.c_str());
            return 1;
        }
        if (!on_path("dosbox")) {
            std::fprintf(stderr,
                         "qtv-command: %s is a DOS program and needs dosbox, which is not installed"
                         " (apt-get install dosbox)\n",
                         dos.c_str());
            return 1;
        }
        char here[4096];
        if (!getcwd(here, sizeof here)) {
            std::perror("qtv-command: the current directory");
            return 1;
        }
        return run({"dosbox", "-c", "mount c \"" + std::string(here) + "\"", "-c", "c:", "-c", dos, "-c", "exit"},
                   true);
    }
    std::fprintf(stderr, "Bad command or file name\n");
    return 1;
}
