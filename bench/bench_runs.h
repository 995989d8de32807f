// What the benchmarks share: game directories on a named file system, runs
// timed with the CPU time and peak memory the kernel accounts, medians.
#pragma once
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/terminal_pty.h"

namespace bench {

namespace fs = std::filesystem;

const std::string launch_state = "ABC\r\n 0 \r\n 252 \r\n";
constexpr size_t rewritten_state_bytes = 128;  // padded to a block: the launcher has written it
constexpr const char* tmpfs_parent = "/dev/shm";

inline bool launch_state_rewritten(const std::string& path) {
    std::string bytes = pty_run::read_text_file(path);
    return bytes.size() == rewritten_state_bytes && bytes.compare(0, launch_state.size(), launch_state) == 0;
}

// The directory of the running benchmark: the build's programs lie there.
inline fs::path here() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? fs::path(std::string(self, size_t(n))).parent_path() : fs::path(".");
}

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The type of the file system that holds path, from the mount table (the
// longest mount point that is a prefix of it).
inline std::string file_system_of(const std::string& path) {
    std::error_code error;
    std::string real = fs::canonical(path, error).string();
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, type, rest, best_type = "unknown";
    size_t best = 0;
    while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
        bool prefix = real.compare(0, point.size(), point) == 0 &&
                      (real.size() == point.size() || point == "/" || real[point.size()] == '/');
        if (prefix && point.size() >= best) best = point.size(), best_type = type;
    }
    return best_type;
}

// A game directory under parent with the launch-state file and a closing screen.
inline std::string game_directory(const fs::path& tools, const std::string& parent) {
    std::string pattern = parent + "/qtv-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    std::string dir = pattern;
    pty_run::write_text_file(dir + "/QTV.DAT", launch_state);
    pty_run::write_text_file(dir + "/closing.txt", "\n  Thank you for playing.\n");
    std::string command = quote((tools / "qtv-screen").string()) + " make " + quote(dir + "/closing.txt") + " " +
                          quote(dir + "/QTV.SCR") + " --attr 1F";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "qtv-screen make failed\n");
    return dir;
}

// Back to the state before a run: QTV.DAT unmarked, no new file left.
inline void reset_game_directory(const std::string& dir) {
    pty_run::write_text_file(dir + "/QTV.DAT", launch_state);
    std::error_code ignored;
    fs::remove(dir + "/QTV.$$$", ignored);
}

struct Timed {
    double wall_ms = 0;
    double cpu_ms = 0;  // user and system, the program's and its waited-for children's
    long peak_kb = 0;   // the largest resident set of the program or a child
    int status = -1;
    std::string output;
};

// Runs argv in dir with the key on its input and its output collected.
inline Timed timed_run(const std::string& dir, const std::vector<std::string>& argv,
                       const std::vector<std::string>& settings, const std::string& key) {
    Timed t;
    int input[2], output[2];
    if (pipe(input) != 0) return t;
    if (pipe(output) != 0) {
        close(input[0]), close(input[1]);
        return t;
    }
    auto start = pty_run::Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
        _exit(pty_run::exec_in(dir, argv, settings));
    }
    close(input[0]);
    close(output[1]);
    if (!key.empty()) (void)!write(input[1], key.data(), key.size());
    close(input[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(output[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) t.output.append(buffer, size_t(n));
    close(output[0]);
    rusage usage{};
    while (pid > 0 && wait4(pid, &t.status, 0, &usage) < 0 && errno == EINTR) {
    }
    t.wall_ms = std::chrono::duration<double, std::milli>(pty_run::Clock::now() - start).count();
    auto ms = [](const timeval& v) { return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3; };
    t.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
    t.peak_kb = usage.ru_maxrss;
    return t;
}

// The command processor of every measured run: bench/do_nothing.c, static.
inline std::string do_nothing_comspec(const fs::path& tools) { return "COMSPEC=" + (tools / "do_nothing").string(); }

// The load average of the last minute, printed beside the figures.
inline double load_average() {
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Waits until the process sleeps (state S in /proc/PID/stat), at most
// limit_ms: the scheduler brings its CPU account up to date only when a
// process leaves the CPU, so a count read before then misses the last run.
inline bool wait_asleep(pid_t pid, int limit_ms) {
    for (int waited = 0; waited <= limit_ms; ++waited) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(in, line);
        size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') return true;
        usleep(1000);
    }
    return false;
}

// CPU time a process has used so far, in milliseconds, from the
// scheduler's account; negative when it cannot be read.
inline double cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu = -1;
    in >> on_cpu;
    return on_cpu < 0 ? -1 : double(on_cpu) / 1e6;
}

template <typename T>
T median(std::vector<T> values) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The least and the most of the values, as "a-b".
inline std::string spread(std::vector<double> values, const char* format) {
    if (values.empty()) return "";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, format, values.front());
    std::string s = text;
    std::snprintf(text, sizeof text, format, values.back());
    return s + "-" + text;
}

}  // namespace bench
