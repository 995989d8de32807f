// qtv-command: the command processor of the virtual PC. Given "/C NAME" it runs
// NAME from the current directory, found as DOS finds it: a host executable
// named NAME, or NAME.COM, NAME.EXE or NAME.BAT in DOSBox, in its window.
// When NAME cannot start, one line says why: to qtv through the descriptor
// that qtv names, or else on standard error.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dos_names/dos_names.h"
#include "host/command_usage.h"
#include "host/escaped_text.h"
#include "host/setting_names.h"
#include "host/shell_word.h"
#include "host/version.h"

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_cannot_run = 126;  // as a shell ends for a file it cannot run
constexpr int exit_not_found = 127;   // and for a command it cannot find

int reason_channel = -1;

// qtv's descriptor, kept from the game: nothing the game starts inherits it.
void take_reason_channel() {
    const char* value = std::getenv(reason_channel_setting);
    if (!value) return;
    char* end = nullptr;
    long fd = std::strtol(value, &end, 10);
    if (*value && !*end && fd > STDERR_FILENO && fd < INT_MAX && fcntl(int(fd), F_SETFD, FD_CLOEXEC) == 0)
        reason_channel = int(fd);
    unsetenv(reason_channel_setting);
}

int refuse(int code, const std::string& why) {
    std::string line = why + "\n";
    if (reason_channel >= 0 && write(reason_channel, line.data(), line.size()) == ssize_t(line.size())) return code;
    std::fprintf(stderr, "qtv-command: %s\n", escaped(why).c_str());
    return code;
}

std::string current_directory() {
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) : std::string(".");
}

// The entry of the current directory that DOS takes for `wanted`.
std::string find_entry(const std::string& wanted) { return dos_names::find_entry(AT_FDCWD, wanted).entry; }

bool is_regular_file(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
    return exit_failed;
}

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool have_display() {
    for (const char* name : display_settings)
        if (setting(name)) return true;
    return false;
}

// A sound server of the session, or a playback device of ALSA.
bool have_sound_device() {
    if (setting("PULSE_SERVER")) return true;
    if (const char* runtime = setting("XDG_RUNTIME_DIR"))
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (access((std::string(runtime) + socket).c_str(), F_OK) == 0) return true;
    bool found = false;
    if (DIR* devices = opendir("/dev/snd")) {
        while (dirent* e = readdir(devices)) {
            std::string name = e->d_name;
            if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') found = true;
        }
        closedir(devices);
    }
    return found;
}

// $XDG_STATE_HOME/qtv, made when missing; empty when there is no home to put it in.
std::string state_directory() {
    std::string base;
    if (const char* state = setting("XDG_STATE_HOME"); state && state[0] == '/') base = state;
    else if (const char* home = setting("HOME")) base = std::string(home) + "/.local/state";
    else return {};
    std::string path;
    for (const std::string& part : {std::string(), std::string("/qtv")}) {
        path = base + part;
        for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1))
            mkdir(path.substr(0, at).c_str(), 0700);
        mkdir(path.c_str(), 0700);
    }
    return path;
}

int run_program(const std::string& name) {
    std::string path = "./" + name;
    pid_t pid = fork();
    if (pid < 0) return refuse(exit_failed, std::string("cannot start ") + name + ": " + std::strerror(errno));
    if (pid == 0) {
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        int error = errno;
        _exit(refuse(error == ENOENT ? exit_not_found : exit_cannot_run,
                     "cannot run " + name + " in " + current_directory() + ": " + std::strerror(error)));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exit_code_of(status);
}

// DOSBox's settings, given on a descriptor: nothing to write, nothing for
// DOSBox to make in the home directory. Without a sound device DOSBox does
// not look for one, so it has nothing to complain of.
int dosbox_settings(bool sound, const std::string& state) {
    std::string text = "[sdl]\n";
    if (!state.empty() && state.find('\n') == std::string::npos) text += "mapperfile=" + state + "/dosbox-mapper.map\n";
    if (!sound) text += "[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n";
    int fd = memfd_create("dosbox.conf", 0);
    if (fd < 0) return -1;
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

// What DOSBox's log says when DOSBox gave up, after "Exit to error: ".
std::string dosbox_error(int log) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(log, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, size_t(n));
    const std::string mark = "Exit to error: ";
    size_t at = text.find(mark);
    if (at == std::string::npos) return {};
    size_t end = text.find('\n', at);
    std::string words = text.substr(at + mark.size(), end == std::string::npos ? end : end - at - mark.size());
    return words.empty() ? std::string("it gave up") : words;
}

int run_in_dosbox(const std::string& program, bool batch) {
    std::string here = current_directory();
    if (!have_display())
        return refuse(exit_cannot_run, program +
                                           " is a DOS game, which DOSBox shows in a window, and this is no graphical "
                                           "session (neither DISPLAY nor WAYLAND_DISPLAY is set): run qtv in a "
                                           "desktop session, or play it in the browser: make web GAME=" +
                                           shell_word(here));
    if (!on_path("dosbox"))
        return refuse(exit_cannot_run, program +
                                           " is a DOS game and needs DOSBox, which is not installed: "
                                           "apt-get install dosbox");
    // DOSBox mounts the directory through its descriptor: any name, no quoting.
    int directory = open(".", O_RDONLY | O_DIRECTORY);
    std::string state = state_directory();
    std::string log_path = state.empty() ? std::string() : state + "/" + dosbox_log_name;
    int log = log_path.empty() ? -1 : open(log_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string kept = log < 0 ? std::string("not kept (no state directory to write ") +
                                     (log_path.empty() ? "~/.local/state/qtv" : log_path) + " in)"
                               : "in " + log_path;
    bool sound = have_sound_device();
    int settings = dosbox_settings(sound, state);
    if (directory < 0 || settings < 0)
        return refuse(exit_failed, std::string("cannot prepare DOSBox's run: ") + std::strerror(errno));
    std::fprintf(stderr, "qtv-command: %s runs in the DOSBox window; DOSBox's output is %s\n", escaped(program).c_str(),
                 escaped(kept).c_str());
    std::fflush(stderr);
    std::vector<std::string> words{"dosbox", "-conf", "/proc/self/fd/" + std::to_string(settings), "-c",
                                   "mount c /proc/self/fd/" + std::to_string(directory), "-c", "c:", "-c",
                                   // A batch file run from DOSBox's start-up without CALL never returns to it.
                                   (batch ? "call " : "") + program, "-c", "exit"};
    std::vector<char*> args;
    for (auto& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return refuse(exit_failed, std::string("cannot start DOSBox: ") + std::strerror(errno));
    if (pid == 0) {
        int quiet = open("/dev/null", O_RDWR);
        // The keys are the window's: DOSBox never reads the terminal.
        dup2(quiet, STDIN_FILENO);
        dup2(log >= 0 ? log : quiet, STDOUT_FILENO);
        dup2(log >= 0 ? log : quiet, STDERR_FILENO);
        // Where SDL finds no window it draws in the terminal: never that.
        setenv("SDL_VIDEODRIVER", setting("DISPLAY") ? "x11" : "wayland", 1);
        if (!sound) setenv("SDL_AUDIODRIVER", "dummy", 1);
        execvp(args[0], args.data());
        dprintf(log >= 0 ? log : quiet, "qtv-command: cannot run dosbox: %s\n", std::strerror(errno));
        _exit(exit_cannot_run);
    }
    close(directory);
    close(settings);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string error = log >= 0 ? dosbox_error(log) : std::string();
    if (log >= 0) close(log);
    if (status == 0 && error.empty()) return 0;
    std::string why = error.empty() ? "ended with status " + std::to_string(exit_code_of(status)) : error;
    return refuse(exit_failed, "DOSBox failed (" + why + "); its output is " + kept);
}

int usage_error(const char* why) {
    std::fprintf(stderr, "qtv-command: %s\n%sTry 'qtv-command --help' for more information.\n", why,
                 manual::synopsis_text(qtv_command_manual()).c_str());
    return exit_usage;
}

}  // namespace

int main(int argc, char** argv) {
    take_reason_channel();
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::fputs(manual::help_text(qtv_command_manual()).c_str(), stdout);
        return 0;
    }
    if (argc == 2 && (!std::strcmp(argv[1], "-V") || !std::strcmp(argv[1], "--version"))) {
        std::fputs(version::version_text("qtv-command").c_str(), stdout);
        return 0;
    }
    if (argc < 2 || dos_names::upper(argv[1]) != "/C") return usage_error("the game comes after /C");
    if (argc != 3 || !*argv[2]) return usage_error("/C takes one name");
    if (std::strchr(argv[2], '/')) return usage_error("the name after /C is a name alone, without a directory");
    std::string name = argv[2];
    std::string here = current_directory();

    std::string host = find_entry(name);
    bool host_program = !host.empty() && is_regular_file(host);
    if (host_program && access(host.c_str(), X_OK) == 0) return run_program(host);
    for (const char* extension : {".COM", ".EXE", ".BAT"}) {
        std::string dos = find_entry(name + extension);
        if (!dos.empty()) return run_in_dosbox(dos, std::string(extension) == ".BAT");
    }
    if (host_program)
        return refuse(exit_cannot_run,
                      host + " in " + here + " is not executable: chmod +x " + shell_word(here + "/" + host));
    return refuse(exit_not_found, name + " is missing: no " + name + ".COM, " + name + ".EXE, " + name +
                                      ".BAT or program " + name + " in " + here +
                                      "; qtv runs in the game's directory: start it there, or name it: qtv DIR");
}
