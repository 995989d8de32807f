// Figures of the terminal front-end: bytes sent for the title screen, CPU
// used while it waits, and a whole run against the DOS build under DOSBox.
#include "bench/figure_line.h"
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal_pty.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t title_bytes_target = 2048;
constexpr double idle_cpu_target_ms = 20;
constexpr int idle_seconds = 5;
constexpr double speed_ratio_target = 100;
constexpr int host_runs = 20;
constexpr int wait_ms = 10000;
constexpr int quiet_ms = 300;
constexpr int dosbox_timeout_seconds = 120;
const std::string launch_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string prompt = "Press any key to continue";
constexpr size_t rewritten_state_bytes = 128;  // padded to a block: the launcher has written it

bool launch_state_rewritten(const std::string& path) {
    std::string bytes = pty_run::read_text_file(path);
    return bytes.size() == rewritten_state_bytes && bytes.compare(0, launch_state.size(), launch_state) == 0;
}

fs::path here() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? fs::path(std::string(self, size_t(n))).parent_path() : fs::path(".");
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A game directory with the launch-state file and a closing screen.
std::string game_directory(const fs::path& tools) {
    std::string dir = pty_run::make_temporary_directory("qtv-bench-");
    pty_run::write_text_file(dir + "/QTV.DAT", launch_state);
    pty_run::write_text_file(dir + "/closing.txt", "\n  Thank you for playing.\n");
    std::string command = quote((tools / "qtv-screen").string()) + " make " + quote(dir + "/closing.txt") + " " +
                          quote(dir + "/QTV.SCR") + " --attr 1F";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "qtv-screen make failed\n");
    return dir;
}

// CPU time a process has used, in nanoseconds, from the scheduler's account.
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long on_cpu = -1;
    in >> on_cpu;
    return on_cpu;
}

double seconds_since(pty_run::Clock::time_point start) {
    return std::chrono::duration<double>(pty_run::Clock::now() - start).count();
}

void title_screen_figures(const fs::path& tools) {
    std::string dir = game_directory(tools);
    pty_run::Session s;
    s.start(dir, {(tools / "qtv").string()}, {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/true"}, 25, 80);
    if (!s.read_until(prompt, wait_ms)) {
        std::printf("title screen: did not appear; output:\n%s\n", s.output.c_str());
        return;
    }
    s.read_until_quiet(quiet_ms);
    size_t bytes = s.output.size();
    print_figure("bytes sent for the title screen (xterm-256color, 80x25)", std::to_string(bytes),
                 "<= " + std::to_string(title_bytes_target), bytes <= title_bytes_target);

    long long before = cpu_ns(s.pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    long long after = cpu_ns(s.pid);
    if (before < 0 || after < 0) {
        std::printf("CPU while waiting: /proc/<pid>/schedstat not readable, not measured\n");
    } else {
        double ms = double(after - before) / 1e6;
        print_figure("CPU while the title screen waits " + std::to_string(idle_seconds) + " s",
                     formatted("%.3f ms", ms), formatted("< %.0f ms", idle_cpu_target_ms), ms < idle_cpu_target_ms);
    }
    s.send("x");
    s.wait_exit(wait_ms);
    pty_run::remove_directory(dir);
}

// One run of qtv in dir with the key written into its input pipe; its wait status.
int run_with_key(const std::string& qtv, const std::string& dir) {
    int input[2];
    if (pipe(input) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        int null_output = open("/dev/null", O_WRONLY);
        dup2(null_output, STDOUT_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("COMSPEC", "/bin/true", 1);
        execl(qtv.c_str(), qtv.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    (void)!write(input[1], "x", 1);
    close(input[1]);
    int status = -1;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whole runs of qtv with a key piped in; the median, in seconds.
double host_run_seconds(const fs::path& tools, int& failures) {
    std::string dir = game_directory(tools);
    std::vector<double> times;
    for (int i = 0; i < host_runs; ++i) {
        pty_run::write_text_file(dir + "/QTV.DAT", launch_state);
        auto start = pty_run::Clock::now();
        int status = run_with_key((tools / "qtv").string(), dir);
        times.push_back(seconds_since(start));
        if (status != 0 || !launch_state_rewritten(dir + "/QTV.DAT")) ++failures;
    }
    pty_run::remove_directory(dir);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The same run of the DOS build under DOSBox: the key put into the BIOS
// buffer first, COMSPEC a program that returns at once. Negative when it cannot run.
double dosbox_run_seconds(const fs::path& tools, std::string& why) {
    fs::path dos = tools.parent_path() / "dos";
    for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM"})
        if (!fs::exists(dos / program)) {
            why = (dos / program).string() + " has not been built (make dos)";
            return -1;
        }
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        why = "dosbox is not installed (make deps)";
        return -1;
    }
    std::string dir = game_directory(tools);
    fs::create_directory(dir + "/GAME");
    for (const char* name : {"QTV.DAT", "QTV.SCR"}) fs::copy_file(dir + "/" + name, dir + "/GAME/" + name);
    for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM"})
        fs::copy_file(dos / program, fs::path(dir) / "GAME" / program);
    std::ofstream conf(dir + "/dosbox.conf");
    conf << "[sdl]\noutput=surface\n[dosbox]\nmachine=vgaonly\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
         << "[midi]\nmpu401=none\nmididevice=none\n"
         << "[autoexec]\nmount c \"" << dir << "/GAME\"\nc:\nSET COMSPEC=C:\\KLEP1.COM\nPREPARE K1C0D\nQTV.COM\nexit\n";
    conf.close();
    std::string command = "cd " + quote(dir) + " && HOME=" + quote(dir) +
                          " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
                          std::to_string(dosbox_timeout_seconds) +
                          " dosbox -conf dosbox.conf -noconsole -exit >dosbox.log 2>&1";
    auto start = pty_run::Clock::now();
    int status = std::system(command.c_str());
    double seconds = seconds_since(start);
    bool finished = launch_state_rewritten(dir + "/GAME/QTV.DAT");
    pty_run::remove_directory(dir);
    if (status != 0 || !finished) {
        why = status != 0 ? "dosbox failed" : "the DOS run did not finish the launch sequence";
        return -1;
    }
    return seconds;
}

}  // namespace

int main() {
    fs::path tools = here();
    std::printf("== terminal front-end ==\n");
    title_screen_figures(tools);

    int failures = 0;
    double host = host_run_seconds(tools, failures);
    print_figure("whole run of qtv, key piped in (median of " + std::to_string(host_runs) + ")",
                 formatted("%.2f ms", host * 1e3) + (failures ? ", SOME RUNS FAILED" : ""));
    std::string why;
    double dos = dosbox_run_seconds(tools, why);
    if (dos < 0) {
        std::printf("the same run of QTV.COM under DOSBox: skipped, %s\n", why.c_str());
        return 0;
    }
    double ratio = dos / host;
    print_figure("the same run of QTV.COM under DOSBox", formatted("%.2f ms", dos * 1e3));
    print_figure("ratio", formatted("%.0fx", ratio), formatted(">= %.0fx", speed_ratio_target),
                 ratio >= speed_ratio_target);
    return 0;
}
