// qtv: the launcher on the virtual PC, in the current directory.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "host/break_signals.h"
#include "host/host_run.h"
#include "host/screenshot.h"
#include "host/settings.h"
#include "host/usage.h"

int main(int argc, char** argv) {
    // First of all, so that no signal at any moment of a run ends it by surprise.
    break_signals::install();
    // These two alone; any other command line is ignored, as the launcher ignores its own.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage_text(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(version_text(), stdout);
        return 0;
    }
    virtual_pc::MachineConfig config;
    std::string message;
    if (!settings_from_environment(config, message)) {
        std::fprintf(stderr, "qtv: %s\n", message.c_str());
        return 2;
    }
    std::optional<Screenshot> screenshot;
    if (!screenshot_from_environment(screenshot, message)) {
        std::fprintf(stderr, "qtv: %s\n", message.c_str());
        return 2;
    }
    if (!screenshot) return run_on_host(config);
    bool written = false;
    int code = run_on_host(config, [&](const virtual_pc::Machine& m) { written = write_screenshot(*screenshot, m, message); });
    if (code != 0 || written) return code;
    std::fprintf(stderr, "qtv: %s\n", message.c_str());
    return 1;
}
