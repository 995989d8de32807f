// qtv against the floor, the least any launcher can do for the same run
// (bench/floor_run.c, bench/floor_title.c): the two in turns, on the disk
// and on tmpfs, wall time with CPU time beside it, and peak memory.
#include "bench/bench_runs.h"
#include "bench/figure_line.h"

using namespace bench;

namespace {

constexpr int runs = 21;
constexpr double disk_ratio_target = 1.3;
constexpr double tmpfs_ratio_target = 1.5;
constexpr double title_ratio_target = 2.0;
constexpr long peak_target_kb = 2000 * 1000 / 1024;  // 2 MB
constexpr int wait_ms = 10000;
constexpr int quiet_ms = 300;
const std::string prompt = "Press any key to continue";
const std::vector<std::string> piped_settings = {"COMSPEC=/bin/true"};
const std::vector<std::string> terminal_settings = {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/true"};

struct Side {
    std::vector<double> wall, cpu;
    std::vector<long> peak;
    int failures = 0;
    void add(double w, double c, long p = 0) { wall.push_back(w), cpu.push_back(c), peak.push_back(p); }
    std::string time_text() const {
        return formatted("%.2f ms", median(wall)) + formatted(", CPU %.2f ms", median(cpu)) +
               (failures ? ", " + std::to_string(failures) + " RUNS FAILED" : "");
    }
};

void ratio_line(const std::string& what, const Side& qtv, const Side& floor, double target) {
    double ratio = median(qtv.wall) / median(floor.wall);
    double cpu_ratio = median(qtv.cpu) / median(floor.cpu);
    print_figure(what + ": qtv / floor", formatted("%.2fx", ratio) + formatted(" (CPU %.2fx)", cpu_ratio),
                 formatted("<= %.1fx", target), ratio <= target && !qtv.failures && !floor.failures);
}

// Whole runs with a key piped in, qtv and the floor in turns, the first of
// each pair alternating; both must leave QTV.DAT and print the same page.
void piped_runs(const fs::path& tools, const std::string& parent, bool tmpfs_expected) {
    std::string dir = game_directory(tools, parent);
    if (dir.empty()) {
        std::printf("whole run under %s: skipped, no directory could be made there\n", parent.c_str());
        return;
    }
    std::string type = file_system_of(dir);
    bool tmpfs = type == "tmpfs";
    if (tmpfs_expected && !tmpfs) {
        std::printf("whole run on tmpfs: skipped, %s is %s\n", parent.c_str(), type.c_str());
        pty_run::remove_directory(dir);
        return;
    }
    Side qtv, floor;
    std::string qtv_output;
    const std::vector<std::string> qtv_argv{(tools / "qtv").string()}, floor_argv{(tools / "floor_run").string()};
    for (int i = 0; i < runs * 2; ++i) {
        bool qtv_turn = (i % 2 == 0) == (i / 2 % 2 == 0);
        reset_game_directory(dir);
        Timed t = timed_run(dir, qtv_turn ? qtv_argv : floor_argv, piped_settings, "x");
        Side& side = qtv_turn ? qtv : floor;
        side.add(t.wall_ms, t.cpu_ms, t.peak_kb);
        if (qtv_turn && qtv_output.empty()) qtv_output = t.output;
        bool same_page = !qtv_output.empty() && t.output == qtv_output;
        if (t.status != 0 || !launch_state_rewritten(dir + "/QTV.DAT") || (!qtv_turn && !same_page)) ++side.failures;
    }
    pty_run::remove_directory(dir);
    std::string where = "piped run on " + type;
    print_figure(where + ": qtv", qtv.time_text());
    print_figure(where + ": floor", floor.time_text());
    ratio_line(where, qtv, floor, tmpfs ? tmpfs_ratio_target : disk_ratio_target);
    long peak = median(qtv.peak);
    print_figure("peak RSS, piped run on " + type + ": qtv", std::to_string(peak) + " KiB",
                 "<= " + std::to_string(peak_target_kb) + " KiB", peak <= peak_target_kb);
    print_figure("peak RSS, piped run on " + type + ": floor", std::to_string(median(floor.peak)) + " KiB");
}

// One start in a pseudo-terminal until the prompt stands; the title's bytes when asked.
bool title_run(const std::string& dir, const std::vector<std::string>& argv, Side& side, std::string* bytes) {
    reset_game_directory(dir);
    pty_run::Session s;
    auto start = pty_run::Clock::now();
    bool started = s.start(dir, argv, terminal_settings, 25, 80);
    bool stood = started && s.read_until(prompt, wait_ms);
    double wall = std::chrono::duration<double, std::milli>(pty_run::Clock::now() - start).count();
    double cpu = stood ? cpu_ms(s.pid) : 0;
    if (stood && bytes) {
        s.read_until_quiet(quiet_ms);
        *bytes = s.output;
    }
    s.send("x");
    bool ended = s.wait_exit(wait_ms) && s.exit_code() == 0;
    side.add(wall, cpu);
    if (!stood || !ended) ++side.failures;
    return stood;
}

void title_runs(const fs::path& tools, const std::string& parent) {
    std::string dir = game_directory(tools, parent);
    std::string type = file_system_of(dir);
    Side qtv, floor;
    std::string title;
    const std::vector<std::string> qtv_argv{(tools / "qtv").string()};
    if (!title_run(dir, qtv_argv, qtv, &title) || title.find('\0') != std::string::npos) {
        std::printf("title screen in a pseudo-terminal: did not appear, not measured\n");
        pty_run::remove_directory(dir);
        return;
    }
    qtv = Side{};
    const std::vector<std::string> floor_argv{(tools / "floor_title").string(), title};
    for (int i = 0; i < runs * 2; ++i) {
        bool qtv_turn = (i % 2 == 0) == (i / 2 % 2 == 0);
        title_run(dir, qtv_turn ? qtv_argv : floor_argv, qtv_turn ? qtv : floor, nullptr);
    }
    pty_run::remove_directory(dir);
    std::string where = "until the title stands, pty on " + type;
    print_figure(where + ": qtv", qtv.time_text());
    print_figure(where + ": floor", floor.time_text());
    ratio_line(where, qtv, floor, title_ratio_target);
}

}  // namespace

int main() {
    fs::path tools = here();
    std::printf("== qtv against the floor (medians of %d, the two in turns) ==\n", runs);
    // The build directory stands for the disk; tmpfs is where Linux keeps it.
    std::string disk = tools.parent_path().string();
    piped_runs(tools, disk, false);
    piped_runs(tools, tmpfs_parent, true);
    title_runs(tools, disk);
    return 0;
}
