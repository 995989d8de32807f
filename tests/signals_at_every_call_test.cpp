// An ending signal at every system call of a run: strace counts the calls of
// one whole run (in the terminal front-end, once more with a stop and a
// continue at the title, and with raw keys while the page goes to a file),
// then each call in turn gets SIGUSR1, SIGQUIT or SIGALRM on its entry in a
// run of its own. Whatever the moment, the terminal's modes must be as they
// were, the cursor shown, the alternate screen left and the title popped, no
// QTV.$$$ left beside QTV.DAT, and QTV.DAT whole. Prints its counts.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "terminal_pty.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string state_before = "ABC\r\n 0 \r\n 252 \r\n";
constexpr int run_timeout_ms = 15000;
constexpr int workers = 4;
#if defined(__SANITIZE_ADDRESS__)
// A run under the sanitizers is several times slower: every fifth call there,
// every call in the plain build, whose counts make test prints.
constexpr size_t call_stride = 5;
#else
constexpr size_t call_stride = 1;
#endif
const int ending_signals[] = {SIGUSR1, SIGQUIT, SIGALRM};

// The terminal front-end, and raw keys with the page going to a file; each
// once more with a stop (Ctrl+Z at the title, then the job continued).
enum class Mode { front_end, front_end_stopped, raw_keys, raw_keys_stopped };

bool raw(Mode mode) { return mode == Mode::raw_keys || mode == Mode::raw_keys_stopped; }
bool stopped(Mode mode) { return mode == Mode::front_end_stopped || mode == Mode::raw_keys_stopped; }

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// The sequence that turns a mode on came last and nothing turned it off after.
bool left_on(const std::string& output, const std::string& on, const std::string& off) {
    size_t set = output.rfind(on);
    if (set == std::string::npos) return false;
    size_t reset = output.rfind(off);
    return reset == std::string::npos || reset < set;
}

// QTV.DAT as it was, or as a rewrite makes it: marked or not, padded to a record.
bool state_whole(const std::string& bytes) {
    if (bytes == state_before) return true;
    for (const char* flag : {"0", "1"}) {
        std::string contents = std::string("ABC\r\n ") + flag + " \r\n 252 \r\n";
        if (bytes.size() == 128 && bytes.compare(0, contents.size(), contents) == 0 &&
            bytes.find_first_not_of('\x1a', contents.size()) == std::string::npos)
            return true;
    }
    return false;
}

struct Outcome {
    bool finished = false, by_signal = false, modes_back = false, screen_back = false, temporary_left = false,
         state_whole = false;
    std::string output;
};

// One run of qtv under strace, with strace's own arguments; keys typed at the title.
Outcome run(Mode mode, const std::vector<std::string>& strace_arguments) {
    Outcome o;
    std::string game = pty_run::make_temporary_directory("qtv-every-call-");
    pty_run::write_text_file(game + "/QTV.DAT", state_before);
    std::string page = game + "/page";
    std::vector<std::string> argv{"/usr/bin/strace", "-qq"};
    argv.insert(argv.end(), strace_arguments.begin(), strace_arguments.end());
    argv.push_back(qtv);
    pty_run::Session s;
    int go[2];
    if (pipe(go) != 0) return o;
    bool started = s.start_function(25, 80, [&]() -> int {
        char byte;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) return 125;
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (raw(mode)) {
            int out = open(page.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
        }
        return pty_run::exec_in(game, argv, {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/true"});
    });
    close(go[0]);
    termios before{};
    bool have_before = started && tcgetattr(s.master, &before) == 0;
    if (started) (void)!write(go[1], "g", 1);
    close(go[1]);
    if (!have_before) return o;
    // A key whenever qtv may be waiting at the title: once it shows it, or has
    // taken the terminal with the page going elsewhere. The stop comes first,
    // and the job (strace and qtv, the terminal's process group) is continued
    // until qtv goes on: a SIGCONT that comes early does nothing.
    auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(run_timeout_ms);
    auto next_key = pty_run::Clock::now();
    bool stop_sent = false;
    while (!s.exited && pty_run::Clock::now() < deadline) {
        s.wait_exit(stop_sent ? 5 : 20);
        termios now{};
        bool waiting = raw(mode) ? tcgetattr(s.master, &now) == 0 && !same_modes(before, now)
                                 : s.output.find("continue") != std::string::npos;
        if (s.exited || !waiting) continue;
        if (stopped(mode) && !stop_sent) {
            // The key after it waits in the terminal until qtv is continued.
            s.send("\x1a");
            stop_sent = true;
        }
        if (stop_sent) kill(-s.pid, SIGCONT);
        if (pty_run::Clock::now() >= next_key) {
            s.send(" ");
            next_key = pty_run::Clock::now() + std::chrono::milliseconds(300);
        }
    }
    o.finished = s.exited;
    o.by_signal = s.exited && WIFSIGNALED(s.status);
    termios after{};
    o.modes_back = tcgetattr(s.master, &after) == 0 && same_modes(before, after);
    // The alternate screen left, the cursor shown, the title pushed (xterm's) popped.
    o.screen_back = !left_on(s.output, "\x1b[?1049h", "\x1b[?1049l") && !left_on(s.output, "\x1b[?25l", "\x1b[?25h") &&
                    !left_on(s.output, "\x1b[22;0t", "\x1b[23;0t");
    o.temporary_left = access((game + "/QTV.$$$").c_str(), F_OK) == 0;
    o.state_whole = state_whole(pty_run::read_text_file(game + "/QTV.DAT"));
    o.output = std::move(s.output);
    pty_run::remove_directory(game);
    return o;
}

// The calls of one whole run, by name, each with how often it came.
std::vector<std::pair<std::string, int>> calls_of_a_run(Mode mode, int& total) {
    std::string trace = pty_run::make_temporary_directory("qtv-every-call-trace-") + "/trace";
    Outcome whole = run(mode, {"-o", trace});
    EXPECT_TRUE(whole.finished && !whole.by_signal) << "the counted run did not end by itself: " << whole.output;
    std::map<std::string, int> counts;
    std::string text = pty_run::read_text_file(trace);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t name_end = line.find('(');
        if (name_end == std::string::npos || name_end == 0) continue;
        std::string name = line.substr(0, name_end);
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) continue;
        ++counts[name];
    }
    unlink(trace.c_str());
    pty_run::remove_directory(trace.substr(0, trace.rfind('/')));
    total = 0;
    std::vector<std::pair<std::string, int>> calls(counts.begin(), counts.end());
    for (const auto& c : calls) total += c.second;
    return calls;
}

struct Counts {
    int runs = 0, by_signal = 0, not_finished = 0, modes_back = 0, screen_back = 0, temporary_left = 0, state_whole = 0;
};

// Every call of a run, one run each, shared out between worker processes;
// the failures come back as lines, the counts as the last one.
Counts signal_every_call(Mode mode, int& calls_counted, std::vector<std::string>& failures) {
    std::vector<std::pair<std::string, int>> calls = calls_of_a_run(mode, calls_counted);
    // The suspend key stops the job by kill(0, SIGTSTP): the counted run had its stop.
    int stops = 0;
    for (const auto& [name, count] : calls)
        if (name == "kill") stops = count;
    EXPECT_EQ(stops > 0, stopped(mode)) << "kill calls: " << stops;
    std::vector<std::pair<std::string, int>> cases;
    size_t call = 0;
    for (const auto& [name, count] : calls)
        for (int n = 1; n <= count; ++n)
            if (call++ % call_stride == 0) cases.emplace_back(name, n);
    Counts total;
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < workers; ++w) {
        int report[2];
        if (pipe(report) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            FILE* out = fdopen(report[1], "w");
            Counts c;
            for (size_t i = size_t(w); i < cases.size(); i += workers) {
                int number = ending_signals[i % std::size(ending_signals)];
                std::string at = cases[i].first + " call " + std::to_string(cases[i].second);
                Outcome o = run(mode, {"-o", "/dev/null",
                                       "--inject=" + cases[i].first + ":signal=" + std::to_string(number) +
                                           ":when=" + std::to_string(cases[i].second)});
                ++c.runs;
                c.by_signal += o.by_signal;
                c.not_finished += !o.finished;
                c.modes_back += o.modes_back;
                c.screen_back += o.screen_back;
                c.temporary_left += o.temporary_left;
                c.state_whole += o.state_whole;
                std::string why = std::string(!o.finished ? " never ended;" : "") +
                                  (!o.modes_back ? " the terminal's modes stayed the launcher's;" : "") +
                                  (!raw(mode) && !o.screen_back
                                       ? " the cursor stayed hidden, the alternate screen on or the title pushed;"
                                       : "") +
                                  (o.temporary_left ? " QTV.$$$ left;" : "") + (!o.state_whole ? " QTV.DAT torn;" : "");
                if (!why.empty()) std::fprintf(out, "signal %d at %s:%s\n", number, at.c_str(), why.c_str());
            }
            std::fprintf(out, "counts %d %d %d %d %d %d %d\n", c.runs, c.by_signal, c.not_finished, c.modes_back,
                         c.screen_back, c.temporary_left, c.state_whole);
            std::fclose(out);
            _exit(0);
        }
        close(report[1]);
        if (pid < 0) {
            close(report[0]);
            break;
        }
        children.emplace_back(pid, report[0]);
    }
    EXPECT_EQ(children.size(), size_t(workers));
    for (auto [pid, fd] : children) {
        FILE* in = fdopen(fd, "r");
        char line[512];
        bool counted = false;
        while (std::fgets(line, sizeof line, in)) {
            Counts c;
            if (std::sscanf(line, "counts %d %d %d %d %d %d %d", &c.runs, &c.by_signal, &c.not_finished, &c.modes_back,
                            &c.screen_back, &c.temporary_left, &c.state_whole) == 7) {
                counted = true;
                total.runs += c.runs;
                total.by_signal += c.by_signal;
                total.not_finished += c.not_finished;
                total.modes_back += c.modes_back;
                total.screen_back += c.screen_back;
                total.temporary_left += c.temporary_left;
                total.state_whole += c.state_whole;
            } else {
                failures.push_back(line);
            }
        }
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(counted) << "a worker gave no counts";
    }
    EXPECT_EQ(total.runs, int(cases.size()));
    return total;
}

TEST(SignalsAtEveryCall, LeaveTheTerminalAndTheFilesAsTheyWere) {
    ASSERT_EQ(std::system("/usr/bin/strace -V >/dev/null 2>&1"), 0) << "strace is needed (make deps installs it)";
    std::vector<std::string> failures;
    int terminal_calls = 0, terminal_stopped_calls = 0, raw_calls = 0, raw_stopped_calls = 0;
    Counts terminal = signal_every_call(Mode::front_end, terminal_calls, failures);
    Counts terminal_stopped = signal_every_call(Mode::front_end_stopped, terminal_stopped_calls, failures);
    Counts raw = signal_every_call(Mode::raw_keys, raw_calls, failures);
    Counts raw_stopped = signal_every_call(Mode::raw_keys_stopped, raw_stopped_calls, failures);
    for (size_t i = 0; i < failures.size() && i < 20; ++i) ADD_FAILURE() << failures[i];
    // Most calls come before the game's end, so most runs end by the signal:
    // a count near 0 would mean the signals never arrived.
    Counts all;
    for (const Counts& c : {terminal, terminal_stopped, raw, raw_stopped}) {
        EXPECT_GT(c.by_signal, c.runs / 2);
        EXPECT_EQ(c.modes_back, c.runs);
        EXPECT_EQ(c.not_finished, 0);
        EXPECT_EQ(c.temporary_left, 0);
        EXPECT_EQ(c.state_whole, c.runs);
        all.runs += c.runs;
        all.modes_back += c.modes_back;
        all.temporary_left += c.temporary_left;
        all.state_whole += c.state_whole;
    }
    EXPECT_EQ(terminal.screen_back, terminal.runs);
    EXPECT_EQ(terminal_stopped.screen_back, terminal_stopped.runs);
    std::printf(
        "ending signals at every call: %d calls of a terminal run, %d of one stopped and continued, %d of a "
        "raw-keys run, %d of one stopped and continued, one run each: ended by the signal %d, %d, %d and %d, "
        "terminal modes as found %d of %d, cursor, screen and title back %d of %d, QTV.$$$ left %d, QTV.DAT whole "
        "%d of %d\n",
        terminal_calls, terminal_stopped_calls, raw_calls, raw_stopped_calls, terminal.by_signal,
        terminal_stopped.by_signal, raw.by_signal, raw_stopped.by_signal, all.modes_back, all.runs,
        terminal.screen_back + terminal_stopped.screen_back, terminal.runs + terminal_stopped.runs, all.temporary_left,
        all.state_whole, all.runs);
}

}  // namespace
