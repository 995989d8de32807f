// Many runs of qtv, each sent SIGINT, SIGTERM or SIGHUP at a random moment
// (during start-up and the first rewrite, at the key wait, while the game
// runs, after it), with keys from a pipe and under a pseudo-terminal. No run
// may end by a signal or with another code than 0, QTV.DAT must always be
// whole, and a terminal's modes must be as they were. Prints its counts.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "tests/terminal_pty.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string unmarked_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string marked_state = "ABC\r\n 1 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";
constexpr int pipe_runs = 120;
constexpr int terminal_runs = 50;
constexpr int run_timeout_ms = 10000;
const int storm_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Where in the run the signal is aimed; the delays only make it likely.
enum class Moment { start_up, key_wait, game, after_game, count };
const char* const moment_names[] = {"start-up and first rewrite", "key wait", "game", "after the game"};

struct Plan {
    Moment moment;
    int signal_number;
    int key_delay_us;     // after qtv has its handlers
    int signal_delay_us;  // likewise
    std::string game_sleep;
};

Plan make_plan(std::mt19937& random) {
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Plan p;
    p.moment = Moment(uniform(0, int(Moment::count) - 1));
    p.signal_number = storm_signals[uniform(0, 2)];
    switch (p.moment) {
        case Moment::start_up: p.key_delay_us = 0, p.signal_delay_us = uniform(0, 1500), p.game_sleep = "0"; break;
        case Moment::key_wait:
            p.key_delay_us = 30000, p.signal_delay_us = uniform(3000, 20000), p.game_sleep = "0";
            break;
        case Moment::game: p.key_delay_us = 0, p.signal_delay_us = uniform(5000, 25000), p.game_sleep = "0.04"; break;
        default: p.key_delay_us = 0, p.signal_delay_us = uniform(2000, 15000), p.game_sleep = "0"; break;
    }
    return p;
}

struct Counts {
    int runs = 0, by_signal = 0, other_exit = 0, timed_out = 0, torn_state = 0, left_temporary = 0, modes_changed = 0;
    int aimed[int(Moment::count)] = {};
};

// True once /proc shows qtv itself (not the child before exec) catching SIGTERM.
bool handlers_in_place(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line, name;
    unsigned long long caught = 0;
    while (std::getline(status, line)) {
        if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
        if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
    }
    return name == "qtv" && (caught >> (SIGTERM - 1) & 1);
}

// A qtv that never shows its handlers gets the signal all the same after a while.
constexpr int handlers_wait_ms = 2000;
void wait_for_handlers(pid_t pid) {
    auto deadline = Clock::now() + std::chrono::milliseconds(handlers_wait_ms);
    while (!handlers_in_place(pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

class GameDirectory {
public:
    explicit GameDirectory(const std::string& game_sleep) : path_(pty_run::make_temporary_directory("qtv-storm-")) {
        pty_run::write_text_file(path_ + "/QTV.DAT", unmarked_state);
        pty_run::write_text_file(path_ + "/QTV.SCR", closing_image);
        pty_run::write_text_file(path_ + "/game.sh", "#!/bin/sh\nsleep " + game_sleep + "\n");
        chmod((path_ + "/game.sh").c_str(), 0755);
    }
    ~GameDirectory() { pty_run::remove_directory(path_); }
    const std::string& path() const { return path_; }

    void check(Counts& counts) const {
        std::string state = pty_run::read_text_file(path_ + "/QTV.DAT");
        std::string lines = state.substr(0, unmarked_state.size());
        bool whole = state.size() == 128 && (lines == unmarked_state || lines == marked_state) &&
                     state.find_first_not_of('\x1A', unmarked_state.size()) == std::string::npos;
        if (state == unmarked_state) whole = true;  // before the first rewrite
        counts.torn_state += !whole;
        counts.left_temporary += access((path_ + "/QTV.$$$").c_str(), F_OK) == 0;
    }

private:
    std::string path_;
};

// Waits for the end of a run; false when it did not come in time.
bool wait_for_end(pid_t pid, int& status, int drain_fd) {
    auto deadline = Clock::now() + std::chrono::milliseconds(run_timeout_ms);
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        if (drain_fd >= 0) {
            char buffer[4096];
            pollfd p{drain_fd, POLLIN, 0};
            if (poll(&p, 1, 1) > 0 && read(drain_fd, buffer, sizeof buffer) <= 0) drain_fd = -1;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

void tally(int status, bool ended, Counts& counts) {
    ++counts.runs;
    if (!ended) ++counts.timed_out;
    else if (WIFSIGNALED(status)) ++counts.by_signal;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++counts.other_exit;
}

// At the planned times after qtv has its handlers: the key, then the signal, whichever comes first.
void carry_out(const Plan& plan, pid_t pid, int key_fd) {
    wait_for_handlers(pid);
    auto start = Clock::now();
    bool key_sent = false, signal_sent = false;
    while (!key_sent || !signal_sent) {
        auto now_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (!key_sent && now_us >= plan.key_delay_us) {
            (void)!write(key_fd, "x", 1);
            key_sent = true;
        }
        if (!signal_sent && now_us >= plan.signal_delay_us) {
            kill(pid, plan.signal_number);
            signal_sent = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void pipe_run(const Plan& plan, Counts& counts) {
    GameDirectory game(plan.game_sleep);
    int keys[2];
    if (pipe(keys) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(keys[0], STDIN_FILENO);
        close(keys[0]);
        close(keys[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        _exit(pty_run::exec_in(game.path(), {qtv}, {"COMSPEC=" + game.path() + "/game.sh"}));
    }
    close(keys[0]);
    carry_out(plan, pid, keys[1]);
    int status = 0;
    bool ended = wait_for_end(pid, status, -1);
    close(keys[1]);
    tally(status, ended, counts);
    game.check(counts);
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Under a pseudo-terminal: a child on the terminal runs qtv and reports
// through its exit code how qtv ended and whether the modes came back.
constexpr int report_ok = 0, report_signal = 1, report_other_exit = 2, report_modes = 3;

void terminal_run(const Plan& plan, Counts& counts) {
    GameDirectory game(plan.game_sleep);
    int pid_pipe[2];
    if (pipe(pid_pipe) != 0) return;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t watcher = forkpty(&master, nullptr, nullptr, &size);
    if (watcher == 0) {
        signal(SIGPIPE, SIG_DFL);
        close(pid_pipe[0]);
        termios before{}, after{};
        tcgetattr(STDIN_FILENO, &before);
        pid_t pid = fork();
        if (pid == 0)
            _exit(pty_run::exec_in(game.path(), {qtv},
                                   {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=" + game.path() + "/game.sh"}));
        (void)!write(pid_pipe[1], &pid, sizeof pid);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        tcgetattr(STDIN_FILENO, &after);
        if (WIFSIGNALED(status)) _exit(report_signal);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(report_other_exit);
        _exit(same_modes(before, after) ? report_ok : report_modes);
    }
    close(pid_pipe[1]);
    pid_t pid = -1;
    bool have_pid = read(pid_pipe[0], &pid, sizeof pid) == sizeof pid;
    close(pid_pipe[0]);
    if (have_pid) carry_out(plan, pid, master);
    int status = 0;
    bool ended = wait_for_end(watcher, status, master);
    close(master);
    ++counts.runs;
    if (!ended || !have_pid) ++counts.timed_out;
    else if (!WIFEXITED(status)) ++counts.other_exit;
    else if (WEXITSTATUS(status) == report_signal) ++counts.by_signal;
    else if (WEXITSTATUS(status) == report_other_exit) ++counts.other_exit;
    else if (WEXITSTATUS(status) == report_modes) ++counts.modes_changed;
    game.check(counts);
}

void print(const char* mode, const Counts& c, unsigned seed) {
    std::printf("signal storm, %s (seed %u): %d runs; aimed at", mode, seed, c.runs);
    for (int m = 0; m < int(Moment::count); ++m) std::printf("%s %s %d", m ? "," : "", moment_names[m], c.aimed[m]);
    std::printf(
        "; ended by a signal %d, other exit %d, timed out %d, QTV.DAT not whole %d, QTV.$$$ left %d, "
        "terminal modes changed %d\n",
        c.by_signal, c.other_exit, c.timed_out, c.torn_state, c.left_temporary, c.modes_changed);
}

void expect_clean(const Counts& c) {
    EXPECT_EQ(c.by_signal, 0);
    EXPECT_EQ(c.other_exit, 0);
    EXPECT_EQ(c.timed_out, 0);
    EXPECT_EQ(c.torn_state, 0);
    EXPECT_EQ(c.left_temporary, 0);
    EXPECT_EQ(c.modes_changed, 0);
}

// A key written after qtv has ended must not end the test.
unsigned storm_seed() {
    signal(SIGPIPE, SIG_IGN);
    return unsigned(std::random_device{}());
}

TEST(SignalStorm, KeysFromAPipe) {
    unsigned seed = storm_seed();
    std::mt19937 random(seed);
    Counts counts;
    for (int i = 0; i < pipe_runs; ++i) {
        Plan plan = make_plan(random);
        ++counts.aimed[int(plan.moment)];
        pipe_run(plan, counts);
    }
    print("keys from a pipe", counts, seed);
    EXPECT_EQ(counts.runs, pipe_runs);
    expect_clean(counts);
}

TEST(SignalStorm, UnderAPseudoTerminal) {
    unsigned seed = storm_seed();
    std::mt19937 random(seed);
    Counts counts;
    for (int i = 0; i < terminal_runs; ++i) {
        Plan plan = make_plan(random);
        ++counts.aimed[int(plan.moment)];
        terminal_run(plan, counts);
    }
    print("pseudo-terminal", counts, seed);
    EXPECT_EQ(counts.runs, terminal_runs);
    expect_clean(counts);
}

}  // namespace
