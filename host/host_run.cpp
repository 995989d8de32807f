// The launcher run on the host: in the terminal, or with piped keys and output.
#include "host/host_run.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

#include "host/cp437.h"
#include "host/terminal.h"

using virtual_pc::Machine;

void add_default_comspec(Machine& m) {
    for (auto& e : m.environment)
        if (e.rfind("COMSPEC=", 0) == 0) return;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    std::string path(self, size_t(n));
    path = path.substr(0, path.rfind('/') + 1) + "qtv-command";
    m.environment.push_back("COMSPEC=" + path);
}

std::string text_page_as_utf8(const Machine& m) {
    std::string out;
    for (int row = 0; row < 25; ++row) {
        std::string line;
        size_t kept = 0;
        for (int column = 0; column < 80; ++column) {
            uint8_t c = m.cell_character(row, column);
            line += cp437_to_utf8(c);
            if (c != ' ' && c != 0) kept = line.size();
        }
        line.resize(kept);
        out += line;
        out += '\n';
    }
    return out;
}

// Keys from a pipe or file: read when the launcher looks for one, so a
// slow writer is waited for and the end of input is a break.
static void read_keys_from_input(Machine& m, bool) {
    if (m.input_ended) return;
    unsigned char buffer[256];
    ssize_t n;
    do n = read(0, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        m.input_ended = true;
        return;
    }
    m.keys.insert(m.keys.end(), buffer, buffer + n);
}

int run_on_host(const virtual_pc::MachineConfig& config) {
    Machine m(config);
    m.keep_log = false;  // the call log is for tests; a real run has no reader for it
    add_default_comspec(m);
    if (isatty(0) && isatty(1)) return run_in_terminal(m);
    m.refill_keys = [&m](bool wait) { read_keys_from_input(m, wait); };
    int code = virtual_pc::run_launcher(m);
    // Without the terminal front-end nothing showed the page: the last one is the result.
    std::string page = text_page_as_utf8(m);
    std::fwrite(page.data(), 1, page.size(), stdout);
    return code;
}
