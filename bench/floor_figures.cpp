// qtv against the floor, the least any launcher can do for the same run
// (bench/floor_run.c, bench/floor_title.c): the two in turns, on the disk
// and on tmpfs, wall time with CPU time beside it, and peak memory. Both
// run the same static do-nothing command processor.
#include "bench/bench_runs.h"
#include "bench/figure_line.h"

using namespace bench;

namespace {

constexpr int runs = 21;
constexpr double disk_ratio_target = 1.25;
constexpr double tmpfs_ratio_target = 1.35;
constexpr double title_ratio_target = 1.5;  // wall and CPU both
constexpr int crowded_files = 100000;
constexpr int crowded_rounds = 7;
constexpr double crowded_ratio_target = 1.5;
constexpr long peak_target_kb = 2000 * 1000 / 1024;  // 2 MB
constexpr int wait_ms = 10000;
constexpr int quiet_ms = 300;
const std::string prompt = "Press any key to continue";
constexpr int asleep_limit_ms = 1000;

struct Side {
    std::vector<double> wall, cpu;
    std::vector<long> peak;
    int failures = 0;
    void add(double w, double c, long p = 0) { wall.push_back(w), cpu.push_back(c), peak.push_back(p); }
    std::string time_text() const {
        return formatted("%.2f ms", median(wall)) + " (" + spread(wall, "%.2f") + ")" +
               formatted(", CPU %.2f ms", median(cpu)) + " (" + spread(cpu, "%.2f") + ")" +
               (failures ? ", " + std::to_string(failures) + " RUNS FAILED" : "");
    }
};

// The ratio of the medians, with the spread of the ratios of the pairs run
// in turn; the CPU's ratio held to the target too where cpu_too.
void ratio_line(const std::string& what, const Side& qtv, const Side& floor, double target, bool cpu_too = false) {
    double ratio = median(qtv.wall) / median(floor.wall);
    double cpu_ratio = median(qtv.cpu) / median(floor.cpu);
    std::vector<double> pairs;
    for (size_t i = 0; i < qtv.wall.size() && i < floor.wall.size(); ++i) pairs.push_back(qtv.wall[i] / floor.wall[i]);
    bool met = ratio <= target && (!cpu_too || cpu_ratio <= target) && !qtv.failures && !floor.failures;
    print_figure(what + ": qtv / floor", formatted("%.2fx", ratio) + formatted(" (CPU %.2fx)", cpu_ratio),
                 formatted("<= %.2fx", target) + (cpu_too ? " both" : ""), met);
    print_figure("  the pairs' ratios, least to most", spread(pairs, "%.2fx"));
}

// Whole runs with a key piped in, qtv and the floor in turns, the first of
// each pair alternating; both must leave QTV.DAT and print the same page.
void piped_runs(const fs::path& tools, const std::string& parent, bool tmpfs_expected) {
    const std::vector<std::string> piped_settings = {do_nothing_comspec(tools)};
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
bool title_run(const fs::path& tools, const std::string& dir, const std::vector<std::string>& argv, Side& side,
               std::string* bytes) {
    const std::vector<std::string> terminal_settings = {"TERM=xterm-256color", "LANG=C.UTF-8",
                                                        do_nothing_comspec(tools)};
    reset_game_directory(dir);
    pty_run::Session s;
    auto start = pty_run::Clock::now();
    bool started = s.start(dir, argv, terminal_settings, 25, 80);
    bool stood = started && s.read_until(prompt, wait_ms);
    double wall = std::chrono::duration<double, std::milli>(pty_run::Clock::now() - start).count();
    // Read once it sleeps in its key wait, when the account is up to date.
    bool asleep = stood && wait_asleep(s.pid, asleep_limit_ms);
    double cpu = asleep ? cpu_ms(s.pid) : 0;
    if (stood && bytes) {
        s.read_until_quiet(quiet_ms);
        *bytes = s.output;
    }
    s.send("x");
    bool ended = s.wait_exit(wait_ms) && s.exit_code() == 0;
    side.add(wall, cpu);
    if (!stood || !asleep || !ended) ++side.failures;
    return stood;
}

void title_runs(const fs::path& tools, const std::string& parent) {
    std::string dir = game_directory(tools, parent);
    std::string type = file_system_of(dir);
    Side qtv, floor;
    std::string title;
    const std::vector<std::string> qtv_argv{(tools / "qtv").string()};
    if (!title_run(tools, dir, qtv_argv, qtv, &title) || title.find('\0') != std::string::npos) {
        std::printf("title screen in a pseudo-terminal: did not appear, not measured\n");
        pty_run::remove_directory(dir);
        return;
    }
    qtv = Side{};
    // The title's text as qtv leaves it when the input ends at the key wait.
    reset_game_directory(dir);
    std::string text = timed_run(dir, qtv_argv, {do_nothing_comspec(tools)}, "").output;
    const std::vector<std::string> floor_argv{(tools / "floor_title").string(), title},
        curses_argv{(tools / "curses_title").string(), text};
    Side curses;
    for (int i = 0; i < runs * 2; ++i) {
        bool qtv_turn = (i % 2 == 0) == (i / 2 % 2 == 0);
        title_run(tools, dir, qtv_turn ? qtv_argv : floor_argv, qtv_turn ? qtv : floor, nullptr);
        if (i % 2 == 0) title_run(tools, dir, curses_argv, curses, nullptr);
    }
    pty_run::remove_directory(dir);
    std::string where = "until the title stands, pty on " + type;
    print_figure(where + ": qtv", qtv.time_text());
    print_figure(where + ": floor", floor.time_text());
    ratio_line(where, qtv, floor, title_ratio_target, true);
    // What the terminal library alone takes for the same text, of the ratio above.
    print_figure(where + ": curses alone", curses.time_text());
    print_figure("  curses alone / floor", formatted("%.2fx", median(curses.wall) / median(floor.wall)) +
                                               formatted(" (CPU %.2fx)", median(curses.cpu) / median(floor.cpu)));
}

// Piped runs in a game directory of crowded_files other files against one
// of a few, in turns: a launcher that lists the directory pays for it.
void crowded_runs(const fs::path& tools) {
    std::string few = game_directory(tools, tmpfs_parent), crowded = game_directory(tools, tmpfs_parent);
    if (few.empty() || crowded.empty()) {
        std::printf("crowded directory: skipped, no directory could be made under %s\n", tmpfs_parent);
        return;
    }
    for (int i = 0; i < crowded_files; ++i) {
        int fd = open((crowded + "/F" + std::to_string(i) + ".DAT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    const std::vector<std::string> settings = {do_nothing_comspec(tools)};
    const std::vector<std::string> argv{(tools / "qtv").string()};
    Side small, large;
    for (int i = 0; i < crowded_rounds * 2; ++i) {
        bool crowded_turn = (i % 2 == 0) == (i / 2 % 2 == 0);
        const std::string& dir = crowded_turn ? crowded : few;
        reset_game_directory(dir);
        Timed t = timed_run(dir, argv, settings, "x");
        Side& side = crowded_turn ? large : small;
        side.add(t.wall_ms, t.cpu_ms);
        if (t.status != 0 || !launch_state_rewritten(dir + "/QTV.DAT")) ++side.failures;
    }
    pty_run::remove_directory(few);
    pty_run::remove_directory(crowded);
    std::string where = "piped run on tmpfs, " + std::to_string(crowded_files) + " files beside";
    print_figure(where, large.time_text());
    print_figure("piped run on tmpfs, a few files beside", small.time_text());
    double ratio = median(large.wall) / median(small.wall);
    print_figure("  crowded / few (medians of " + std::to_string(crowded_rounds) + ")", formatted("%.2fx", ratio),
                 formatted("<= %.1fx", crowded_ratio_target),
                 ratio <= crowded_ratio_target && !large.failures && !small.failures);
}

}  // namespace

int main() {
    fs::path tools = here();
    std::printf("== qtv against the floor (medians of %d, the two in turns, load %.1f) ==\n", runs, load_average());
    // The build directory stands for the disk; tmpfs is where Linux keeps it.
    std::string disk = tools.parent_path().string();
    piped_runs(tools, disk, false);
    piped_runs(tools, tmpfs_parent, true);
    title_runs(tools, disk);
    crowded_runs(tools);
    return 0;
}
