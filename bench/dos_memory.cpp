// The conventional memory that the launcher keeps while the game runs, under
// DOSBox: the largest free block that the stand-in game sees when the command
// processor alone starts it, less the one it sees when the launcher does.
// Also the size of QTV.COM and of what lies in it.
#include <cstdio>
#include <filesystem>
#include <string>
#include "bench/figure_line.h"

#include "tests/dosbox_harness.h"

namespace {
// The two figures before the DOS build's latest mends, which may grow them this much at most.
constexpr long kept_before = 32288, size_before = 13124;
constexpr long growth_allowed = 256;
}  // namespace

int main() {
    std::string message;
    if (!dosbox::available(message)) {
        std::fprintf(stderr, "bench_dos_memory: %s\n", message.c_str());
        return 1;
    }
    dosbox::Run run("vgaonly");
    for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM"}) run.put_program(program);
    run.put_file("QTV.DAT", "Bench\r\n 0 \r\n 0 \r\n" + std::string(128 - 19, '\x1A'));
    run.commands = {"PREPARE K1C0D", "COMMAND /C KLEP1", "QTV"};
    if (!run.execute(message)) {
        std::fprintf(stderr, "bench_dos_memory: %s\n", message.c_str());
        return 1;
    }
    auto views = run.game_views();
    if (views.size() != 2) {
        std::fprintf(stderr, "bench_dos_memory: the stand-in ran %zu times, not twice\n", views.size());
        return 1;
    }
    long alone = long(views[0].largest_block) * 16, launched = long(views[1].largest_block) * 16;
    long kept = alone - launched;
    auto size = std::filesystem::file_size(dosbox::dos_program("QTV.COM"));
    print_figure("dos memory: largest free block, command processor alone", std::to_string(alone) + " bytes");
    print_figure("dos memory: largest free block, through the launcher", std::to_string(launched) + " bytes");
    print_figure("dos memory: kept by the launcher while the game runs",
                 std::to_string(kept) + " bytes (" + formatted("%.1f", kept / 1024.0) + " KiB)", "<= 25 KiB",
                 kept <= 25 * 1024);
    print_figure("dos size: QTV.COM, code and literals", std::to_string(uintmax_t(size)) + " bytes", "< 6 KiB",
                 size < 6 * 1024);
    auto growth = [](const char* what, long now, long before) {
        print_figure(std::string("dos growth: ") + what + " since " + std::to_string(before) + " bytes",
                     std::to_string(now - before) + " bytes", "<= " + std::to_string(growth_allowed) + " bytes",
                     now - before <= growth_allowed);
    };
    growth("memory kept", kept, kept_before);
    growth("QTV.COM", long(size), size_before);
    return 0;
}
