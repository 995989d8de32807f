// Figures of the terminal front-end: bytes sent for the title screen and
// CPU used while it waits.
#include "bench/bench_runs.h"
#include "bench/figure_line.h"

#include <thread>

using namespace bench;

namespace {

constexpr size_t title_bytes_target = 2048;
constexpr double idle_cpu_target_ms = 20;
constexpr int idle_seconds = 5;
constexpr int wait_ms = 10000;
constexpr int quiet_ms = 300;
const std::string prompt = "Press any key to continue";

void title_screen_figures(const fs::path& tools) {
    std::string dir = game_directory(tools, fs::temp_directory_path().string());
    pty_run::Session s;
    s.start(dir, {(tools / "qtv").string()}, {"TERM=xterm-256color", "LANG=C.UTF-8", do_nothing_comspec(tools)}, 25,
            80);
    if (!s.read_until(prompt, wait_ms)) {
        std::printf("title screen: did not appear; output:\n%s\n", s.output.c_str());
        return;
    }
    s.read_until_quiet(quiet_ms);
    size_t bytes = s.output.size();
    print_figure("bytes sent for the title screen (xterm-256color, 80x25)", std::to_string(bytes),
                 "<= " + std::to_string(title_bytes_target), bytes <= title_bytes_target);

    double before = cpu_ms(s.pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    double after = cpu_ms(s.pid);
    if (before < 0 || after < 0) {
        std::printf("CPU while waiting: /proc/<pid>/schedstat not readable, not measured\n");
    } else {
        double ms = after - before;
        print_figure("CPU while the title screen waits " + std::to_string(idle_seconds) + " s",
                     formatted("%.3f ms", ms), formatted("< %.0f ms", idle_cpu_target_ms), ms < idle_cpu_target_ms);
    }
    s.send("x");
    s.wait_exit(wait_ms);
    pty_run::remove_directory(dir);
}

}  // namespace

int main() {
    fs::path tools = here();
    std::printf("== terminal front-end ==\n");
    title_screen_figures(tools);
    return 0;
}
