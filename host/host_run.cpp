// The launcher run on the host: in the terminal, or with piped keys and output.
#include "host/host_run.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

#include "host/break_signals.h"
#include "host/character_set.h"
#include "host/command_usage.h"
#include "host/escaped_text.h"
#include "host/failure_report.h"
#include "host/game_start.h"
#include "host/input_wait.h"
#include "host/raw_keys.h"
#include "host/run_launcher.h"
#include "host/setting_names.h"
#include "host/terminal.h"
#include "pc_text/cp437.h"
#include "platform/pc_addresses.h"

using virtual_pc::Machine;

bool add_default_comspec(Machine& m) {
    for (auto& e : m.environment())
        if (e.rfind(std::string(comspec_setting) + "=", 0) == 0) return false;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    std::string path(self, size_t(n));
    path = path.substr(0, path.rfind('/') + 1) + command_processor_name;
    std::vector<std::string> environment = m.environment();
    environment.push_back(std::string(comspec_setting) + "=" + path);
    m.set_environment(std::move(environment));
    return true;
}

std::string text_page(const Machine& m, terminal_display::CharacterSet set) {
    using terminal_display::CharacterSet;
    uint8_t cells[text_rows * text_columns * 2];
    m.read_page(cells, sizeof cells);
    static const std::array<uint8_t, 256> lengths = [] {
        std::array<uint8_t, 256> bytes{};
        for (int i = 0; i < 256; ++i) bytes[size_t(i)] = uint8_t(std::strlen(cp437_to_utf8(uint8_t(i))));
        return bytes;
    }();
    constexpr size_t longest_glyph = 3;  // bytes of UTF-8 for a character of code page 437
    char text[text_rows * (text_columns * longest_glyph + 1)];
    char* at = text;
    for (int row = 0; row < text_rows; ++row) {
        char* kept = at;
        for (int column = 0; column < text_columns; ++column) {
            uint8_t c = cells[(row * text_columns + column) * 2];
            if (set == CharacterSet::utf8) {
                const char* glyph = cp437_to_utf8(c);
                for (uint8_t i = 0; i < lengths[c]; ++i) *at++ = glyph[i];
            } else {
                *at++ = char(terminal_display::cell_form(set, {}, c).byte);
            }
            if (c != ' ' && c != 0) kept = at;
        }
        at = kept;
        *at++ = '\n';
    }
    return std::string(text, at);
}

namespace {

// Keys from a pipe or file: read when the launcher looks for one, one at a
// time, so a slow writer is waited for and the end of input is a break. A break
// signal ends the wait.
void read_keys_from_input(Machine& m) {
    take_keys_from_input(m, true, [&m] {
        // One key: the rest of the input is the game's, as the PC's keyboard buffer keeps it.
        unsigned char key = 0;
        ssize_t n;
        while ((n = read(STDIN_FILENO, &key, 1)) < 0 && errno == EINTR) {
        }
        if (n <= 0) return false;
        m.push_keys(&key, 1);
        return true;
    });
}

void report_dropped_environment(const std::vector<std::string>& dropped) {
    if (dropped.empty()) return;
    std::string names;
    for (auto& name : dropped) names += (names.empty() ? "" : ", ") + escaped(name);
    std::fprintf(stderr, "qtv: the environment is larger than DOS's 32 KiB; left out of the game's: %s\n",
                 names.c_str());
}

// Without the terminal front-end nothing showed the page: the last one is
// the result. A reader that has gone (qtv | head -1) is not an error.
void write_page(const Machine& m) {
    // A terminal takes it in its own set; files and pipes have UTF-8.
    bool terminal = isatty(STDOUT_FILENO);
    std::string page =
        text_page(m, terminal ? terminal_display::character_set_of_locale() : terminal_display::CharacterSet::utf8);
    std::fwrite(page.data(), 1, page.size(), stdout);
    std::fflush(stdout);
    clearerr(stdout);
}

int run_without_front_end(Machine& m) {
    RawKeys raw(m);
    bool keys_are_raw = isatty(STDIN_FILENO) && raw.start();
    virtual_pc::HostHooks hooks;
    if (keys_are_raw) {
        hooks.refill_keys = [&raw](bool wait) { raw.refill_keys(wait); };
        hooks.child_hook = [&raw](bool child_running) { raw.child_hook(child_running); };
    } else {
        hooks.refill_keys = [&m](bool) { read_keys_from_input(m); };
        hooks.child_hook = [](bool child_running) { break_signals::set_game_running(child_running); };
    }
    int code = run_launcher(m, hooks);
    raw.finish();
    write_page(m);
    return code;
}

}  // namespace

int run_on_host(const virtual_pc::MachineConfig& config, Descriptor game_directory,
                const std::function<void(const Machine&)>& at_end) {
    break_signals::install();
    // The virtual PC's 1 MiB lives on the heap, so a small stack limit does not matter.
    auto owned = std::make_unique<Machine>(config);
    Machine& m = *owned;
    m.hold_directory(std::move(game_directory));
    bool comspec_is_default = add_default_comspec(m);
    ReasonChannel reasons;
    reasons.open_for(m);
    report_dropped_environment(m.fit_environment());
    break_signals::attach(&m);
    int code = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? run_in_terminal(m) : run_without_front_end(m);
    // After the terminal has been handed back: what a failure screen cannot say.
    std::string why = code == 0 ? failure_report(run_outcome(m), config.display, m.directory()) : std::string();
    if (code == 0 && why.empty()) why = game_start_report(m, reasons.take(), comspec_is_default);
    if (!why.empty()) std::fprintf(stderr, "%s\n", escaped(why).c_str());  // one line, the directory's name in it
    break_signals::attach(nullptr);
    if (at_end && code == 0) at_end(m);  // not when the terminal was refused before the run
    return code;
}
