// qtv: the launcher on the virtual PC, in the game's directory.
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include "host/break_signals.h"
#include "host/command_line.h"
#include "host/escaped_text.h"
#include "host/host_run.h"
#include "host/screenshot.h"
#include "host/settings.h"
#include "host/standard_streams.h"
#include "host/usage.h"
#include "posix/descriptor.h"

namespace {

constexpr int exit_failed = 1, exit_usage = 2;

// Every refusal is one line, and may hold a name or value from outside.
int refuse(const std::string& why) {
    std::fprintf(stderr, "qtv: %s\n%s", escaped(why).c_str(), usage_hint());
    return exit_usage;
}

// The least stack limit qtv asks for: twice what the terminal front-end takes
// (terminfo's reader in curses alone, some 100 KiB). Below it a deep call of
// a run would end qtv by SIGSEGV at a moment no one chose.
constexpr rlim_t least_stack_kib = 256;

// Empty when the stack limit is enough, else the message that refuses it.
std::string stack_refusal() {
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY ||
        stack.rlim_cur >= least_stack_kib * 1024)
        return {};
    return "the stack limit (ulimit -s) is " + std::to_string(stack.rlim_cur / 1024) + " KiB; qtv needs " +
           std::to_string(least_stack_kib) + " KiB or more";
}

int run(int argc, char** argv) {
    // First of all, so that no signal at any moment of a run ends it by
    // surprise; the standard streams before, so the handlers' pipe is none of them.
    open_closed_standard_streams();
    break_signals::install();
    CommandLine line = read_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::help: std::fputs(usage_text(), stdout); return 0;
        case CommandLine::version: std::fputs(version_text(), stdout); return 0;
        case CommandLine::refused: return refuse(line.refusal);
        case CommandLine::run: break;
    }
    // Written as it is: fprintf to standard error takes a buffer of 8 KiB on the stack.
    std::string too_small = stack_refusal();
    if (!too_small.empty()) {
        too_small = "qtv: " + too_small + "\n";
        (void)!write(STDERR_FILENO, too_small.data(), too_small.size());
        return exit_failed;
    }
    // The DOS current directory is the game's, held open from here on: the
    // current one, or the one named.
    std::string directory = line.directory.empty() ? "." : line.directory;
    if (!line.directory.empty()) {
        std::string why = directory_refusal(line.directory);
        if (!why.empty()) return refuse(why);
    }
    Descriptor game(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!game.valid()) return refuse("cannot enter the game's directory '" + directory + "'");
    virtual_pc::MachineConfig config;
    std::string message;
    if (!settings_from_environment(config, message)) {
        std::fprintf(stderr, "qtv: %s\n", escaped(message).c_str());
        return exit_usage;
    }
    std::optional<Screenshot> screenshot;
    if (!screenshot_from_environment(screenshot, message, game.get())) {
        std::fprintf(stderr, "qtv: %s\n", escaped(message).c_str());
        return exit_usage;
    }
    if (!screenshot) return run_on_host(config, std::move(game));
    bool written = false;
    int code = run_on_host(config, std::move(game),
                           [&](const virtual_pc::Machine& m) { written = write_screenshot(*screenshot, m, message); });
    if (code != 0 || written) return code;
    std::fprintf(stderr, "qtv: %s\n", escaped(message).c_str());
    return 1;
}

}  // namespace

// Nothing ends qtv by surprise: memory that runs out is a message and exit
// code 1. The virtual PC's memory is taken before any file is touched.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("qtv: out of memory\n", stderr);  // nothing more to allocate for it
        return exit_failed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qtv: %s\n", escaped(e.what()).c_str());
        return exit_failed;
    }
}
