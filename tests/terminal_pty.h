// A program under a pseudo-terminal, for the terminal tests and benchmarks:
// started, fed keys, its output collected, waited for.
#pragma once
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pty_run {

using Clock = std::chrono::steady_clock;

// Drops every QTV_* variable, so a developer's own settings cannot change a run.
inline void remove_qtv_settings() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (entry.rfind("QTV_", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const auto& name : names) unsetenv(name.c_str());
}

// In a child: runs a program (argv[0] a path) in directory, with the settings
// added to an environment without QTV_* variables. Returns only on failure.
inline int exec_in(const std::string& directory, const std::vector<std::string>& argv,
                   const std::vector<std::string>& settings) {
    if (chdir(directory.c_str()) != 0) return 126;
    remove_qtv_settings();
    for (const auto& s : settings) putenv(const_cast<char*>(s.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    return 127;
}

struct Session {
    pid_t pid = -1;
    int master = -1;
    std::string output;
    bool exited = false;
    int status = 0;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }

    // Runs body in a child whose standard streams are a new terminal of
    // rows × columns, without QTV_* variables; the child ends with what body returns.
    bool start_function(int rows, int columns, const std::function<int()>& body) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            remove_qtv_settings();
            _exit(body());
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Runs a program (argv[0] a path) in directory, with the settings added to the environment.
    bool start(const std::string& directory, const std::vector<std::string>& argv,
               const std::vector<std::string>& settings, int rows, int columns) {
        return start_function(rows, columns, [&]() -> int { return exec_in(directory, argv, settings); });
    }

    // Reads what is there, waiting at most timeout_ms for the first byte. False at the end of output.
    bool read_some(int timeout_ms) {
        pollfd p{master, POLLIN, 0};
        int ready = poll(&p, 1, timeout_ms);
        if (ready <= 0) return ready == 0;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, size_t(n));
            return true;
        }
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }

    // Reads until the output (from `from` on) holds needle, or the time is up.
    bool read_until(const std::string& needle, int timeout_ms, size_t from = 0) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (output.find(needle, from) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || !read_some(int(left))) return output.find(needle, from) != std::string::npos;
        }
        return true;
    }

    // Reads until nothing has come for quiet_ms.
    void read_until_quiet(int quiet_ms) {
        size_t before;
        do {
            before = output.size();
            if (!read_some(quiet_ms)) return;
        } while (output.size() != before);
    }

    void send(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }

    // Waits for the child to end, reading its output meanwhile. False when the time is up.
    bool wait_exit(int timeout_ms) {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!exited) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                exited = true;
                break;
            }
            if (Clock::now() >= deadline) return false;
            read_some(10);
        }
        for (;;) {
            size_t before = output.size();
            if (!read_some(0) || output.size() == before) break;
        }
        return true;
    }

    int exit_code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory under the system's temporary directory.
inline std::string make_temporary_directory(const char* prefix) {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

inline void remove_directory(const std::string& path) {
    if (path.size() > 5) (void)!std::system(("rm -rf '" + path + "'").c_str());
}

}  // namespace pty_run
