// Why the game did not start, said in Linux terms with the way out.
#include "host/game_start.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/command_usage.h"
#include "host/setting_names.h"

using virtual_pc::Machine;

namespace {

constexpr int exit_cannot_run = 126;  // a shell's: found, but it cannot run
constexpr int exit_not_found = 127;   // a shell's: nothing of that name

std::string comspec_of(const Machine& m) {
    std::string prefix = std::string(comspec_setting) + "=";
    for (const std::string& e : m.environment())
        if (e.rfind(prefix, 0) == 0) return e.substr(prefix.size());
    return {};
}

bool is_own_command_processor(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name == command_processor_name;
}

// Why the file cannot be started as a program, empty when it can.
std::string why_not_runnable(const std::string& path) {
    if (path.empty()) return "empty";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? "missing" : "out of reach";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (!S_ISREG(st.st_mode)) return "not a file";
    if (access(path.c_str(), X_OK) != 0) return "not executable";
    return {};
}

}  // namespace

ReasonChannel::~ReasonChannel() {
    if (read_end_ >= 0) close(read_end_);
    if (write_end_ >= 0) close(write_end_);
}

void ReasonChannel::open_for(Machine& m) {
    if (!is_own_command_processor(comspec_of(m))) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_end_ = ends[0], write_end_ = ends[1];
    // The one descriptor the command processor inherits.
    fcntl(write_end_, F_SETFD, 0);
    std::vector<std::string> environment = m.environment();
    environment.insert(environment.begin(), std::string(reason_channel_setting) + "=" + std::to_string(write_end_));
    m.set_environment(std::move(environment));
}

std::string ReasonChannel::take() {
    if (read_end_ < 0) return {};
    std::string text;
    char buffer[1024];
    ssize_t n;
    while (text.size() < 4096 && ((n = read(read_end_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) text.append(buffer, size_t(n));
    // One message, ended by a newline; a name in it may hold more, which the printed line escapes.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string game_start_report(const Machine& m, const std::string& reason, bool comspec_is_default) {
    int status = m.child_status();
    if (status < 0) return {};
    if (!reason.empty()) return "qtv: " + reason;
    if (!WIFEXITED(status)) return {};
    int code = WEXITSTATUS(status);
    if (code != exit_cannot_run && code != exit_not_found) return {};
    std::string comspec = comspec_of(m);
    std::string why = why_not_runnable(comspec);
    if (!why.empty() && comspec_is_default)
        return "qtv: cannot find its " + std::string(command_processor_name) + ", which runs the game: " + comspec +
               " is " + why + "; install the two together (make install), or name a command processor in " +
               comspec_setting;
    if (!why.empty())
        return "qtv: " + std::string(comspec_setting) + "=" + comspec + " names nothing that runs (" + why +
               "); unset " + comspec_setting + " to run the game through " + command_processor_name +
               ", or name a program there";
    // The game's own exit status, passed on by qtv-command, is the game's affair.
    if (is_own_command_processor(comspec)) return {};
    return "qtv: the command processor " + std::string(comspec_setting) + "=" + comspec +
           (code == exit_not_found ? " did not find the game" : " could not run the game") + " (exit status " +
           std::to_string(code) + ")";
}
