// The same run of QTV.COM under DOSBox, split: DOSBox's own start-up and
// exit (an empty autoexec), and QTV.COM's share beyond the batch that only
// prepares the key, at the tests' cycles and at DOSBox's default. The
// whole DOSBox run against a whole qtv run, in turns with it.
#include "bench/bench_runs.h"
#include "bench/figure_line.h"

using namespace bench;

namespace {

constexpr int rounds = 7;
constexpr double speed_ratio_target = 100;
constexpr int dosbox_timeout_seconds = 120;
const char* const programs[] = {"QTV.COM", "KLEP1.COM", "PREPARE.COM"};

enum class Batch { empty, prepare, launch };

// A configuration in dir: the tests' machine, cycles=max or DOSBox's default.
std::string configuration(const std::string& dir, Batch batch, bool test_cycles) {
    std::string name = dir + "/dosbox-" + std::to_string(int(batch)) + (test_cycles ? "max" : "default") + ".conf";
    std::ofstream conf(name);
    conf << "[sdl]\noutput=surface\n[dosbox]\nmachine=vgaonly\nmemsize=16\n[cpu]\ncore=normal\n"
         << (test_cycles ? "cycles=max\n" : "")
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
         << "[midi]\nmpu401=none\nmididevice=none\n[autoexec]\n";
    // -exit does not end a DOSBox whose autoexec is empty: the empty one is an exit alone.
    if (batch != Batch::empty)
        conf << "mount c \"" << dir << "/GAME\"\nc:\nSET COMSPEC=C:\\KLEP1.COM\nPREPARE K1C0D\n"
             << (batch == Batch::launch ? "QTV.COM\n" : "");
    conf << "exit\n";
    return name;
}

Timed dosbox_run(const std::string& dir, const std::string& conf) {
    std::string command =
        "cd " + quote(dir) + " && HOME=" + quote(dir) + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
        std::to_string(dosbox_timeout_seconds) + " dosbox -conf " + quote(conf) + " -noconsole -exit >dosbox.log 2>&1";
    return timed_run(dir, {"/bin/sh", "-c", command}, {}, "");
}

struct Series {
    std::vector<double> wall, cpu;
    int failures = 0;
    void add(const Timed& t, bool ok) {
        wall.push_back(t.wall_ms), cpu.push_back(t.cpu_ms);
        if (t.status != 0 || !ok) ++failures;
    }
    std::string text(double wall_ms, double cpu_ms) const {
        return formatted("%.1f ms", wall_ms) + formatted(", CPU %.1f ms", cpu_ms) +
               (failures ? ", " + std::to_string(failures) + " RUNS FAILED" : "");
    }
    std::string text() const { return text(median(wall), median(cpu)); }
};

}  // namespace

int main() {
    fs::path tools = here();
    fs::path dos = tools.parent_path() / "dos";
    for (const char* program : programs)
        if (!fs::exists(dos / program)) {
            std::printf("QTV.COM under DOSBox: skipped, %s has not been built (make dos)\n", (dos / program).c_str());
            return 0;
        }
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        std::printf("QTV.COM under DOSBox: skipped, dosbox is not installed (make deps)\n");
        return 0;
    }
    std::string dir = game_directory(tools, tools.parent_path().string());
    std::string type = file_system_of(dir);
    fs::create_directory(dir + "/GAME");
    for (const char* program : programs) fs::copy_file(dos / program, fs::path(dir) / "GAME" / program);
    fs::copy_file(dir + "/QTV.SCR", dir + "/GAME/QTV.SCR");

    Series empty, qtv;
    Series prepare[2], launch[2];  // [0] the tests' cycles, [1] DOSBox's default
    for (int round = 0; round < rounds; ++round) {
        empty.add(dosbox_run(dir, configuration(dir, Batch::empty, true)), true);
        for (int c = 0; c < 2; ++c) {
            reset_game_directory(dir + "/GAME");
            prepare[c].add(dosbox_run(dir, configuration(dir, Batch::prepare, c == 0)), true);
            reset_game_directory(dir + "/GAME");
            Timed t = dosbox_run(dir, configuration(dir, Batch::launch, c == 0));
            launch[c].add(t, launch_state_rewritten(dir + "/GAME/QTV.DAT"));
        }
        reset_game_directory(dir);
        Timed t = timed_run(dir, {(tools / "qtv").string()}, {do_nothing_comspec(tools)}, "x");
        qtv.add(t, launch_state_rewritten(dir + "/QTV.DAT"));
    }
    pty_run::remove_directory(dir);

    std::printf("== QTV.COM under DOSBox (medians of %d, in turns with qtv) ==\n", rounds);
    std::string on = ", " + type;
    print_figure("DOSBox start-up and exit alone" + on, empty.text());
    const char* cycles[] = {"cycles=max", "default cycles"};
    for (int c = 0; c < 2; ++c) {
        print_figure(std::string("whole DOSBox run of QTV.COM, ") + cycles[c] + on, launch[c].text());
        print_figure(std::string("QTV.COM's share of it, ") + cycles[c] + on,
                     launch[c].text(median(launch[c].wall) - median(prepare[c].wall),
                                    median(launch[c].cpu) - median(prepare[c].cpu)));
    }
    print_figure("whole run of qtv, key piped in" + on, qtv.text());
    double ratio = median(launch[0].wall) / median(qtv.wall);
    print_figure("whole DOSBox run (cycles=max) / qtv run" + on, formatted("%.0fx", ratio),
                 formatted(">= %.0fx", speed_ratio_target),
                 ratio >= speed_ratio_target && !launch[0].failures && !qtv.failures);
    return 0;
}
