// QTV.COM's title at rest: the share of a core that DOSBox 0.74 spends while
// the title waits for a key that never comes, at fixed cycles and at
// cycles=max, in turns with the floor (DOSBox running a program that only halts).
#include <algorithm>
#include <vector>

#include "bench/figure_line.h"
#include "tests/dosbox_idle.h"

namespace {

struct Target {
    const char* cycles;
    double most_cores;
};
constexpr Target targets[] = {{"fixed 20000", 0.03}, {"max", 0.05}};
constexpr int rounds = 3;
constexpr double floor_ratio_target = 1.5;

std::string spread(const std::vector<double>& v) {
    return formatted("%.3f", *std::min_element(v.begin(), v.end())) +
           formatted("-%.3f", *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    fs::path here = fs::path(std::string(self, n > 0 ? size_t(n) : 0)).parent_path();
    fs::path dos = argc > 1 ? fs::path(argv[1]) : here.parent_path() / "dos";
    if (!fs::exists(dos / "QTV.COM")) {
        std::printf("QTV.COM's waiting title: skipped, %s has not been built (make dos)\n", (dos / "QTV.COM").c_str());
        return 0;
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("== QTV.COM's waiting title under DOSBox: cores over %.0f s, %d runs each in turns, load %.1f ==\n",
                dosbox_idle::window_seconds, rounds, load[0]);
    for (const Target& t : targets) {
        std::vector<double> title, floor;
        std::string failure;
        for (int round = 0; round < rounds && failure.empty(); ++round) {
            dosbox_idle::Figure f = dosbox_idle::measure_floor(t.cycles);
            dosbox_idle::Figure q = dosbox_idle::measure_waiting_title(dos, t.cycles);
            if (!f.measured) failure = f.message;
            if (!q.measured) failure = q.message;
            floor.push_back(f.cores()), title.push_back(q.cores());
        }
        std::string name = std::string("DOSBox while the title waits, cycles=") + t.cycles;
        if (!failure.empty()) {
            std::printf("%s: skipped, %s\n", name.c_str(), failure.c_str());
            continue;
        }
        print_figure("DOSBox halting alone (the floor), cycles=" + std::string(t.cycles), spread(floor) + " core");
        double worst = *std::max_element(title.begin(), title.end());
        print_figure(name, spread(title) + " core", formatted("<= %.2f", t.most_cores), worst <= t.most_cores);
        double most_ratio = 0;
        for (size_t i = 0; i < title.size(); ++i) most_ratio = std::max(most_ratio, title[i] / floor[i]);
        print_figure("  the same / the floor, the worst of the turns", formatted("%.2fx", most_ratio),
                     formatted("<= %.1fx", floor_ratio_target), most_ratio <= floor_ratio_target);
    }
    return 0;
}
