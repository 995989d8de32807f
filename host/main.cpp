// qtv: the launcher on the virtual PC, in the current directory.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "host/host_run.h"
#include "host/settings.h"

int main(int, char**) {
    virtual_pc::MachineConfig config;
    std::string message;
    if (!settings_from_environment(config, message)) {
        std::fprintf(stderr, "qtv: %s\n", message.c_str());
        return 2;
    }
    return run_on_host(config);
}
