// Every signal that ends qtv by its default action hands the terminal back
// first: in the terminal front-end and with raw keys from a terminal whose
// output is a file, qtv waits at the title, gets the signal, and ends by it
// with the terminal's modes as they were (and, in the front-end, the cursor
// shown and the alternate screen left).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "terminal_pty.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

struct Ending {
    const char* name;
    int number;
};

const Ending endings[] = {
    {"Quit", SIGQUIT},           {"User1", SIGUSR1},     {"User2", SIGUSR2},    {"Alarm", SIGALRM},
    {"VirtualAlarm", SIGVTALRM}, {"Profiling", SIGPROF}, {"CpuLimit", SIGXCPU}, {"Io", SIGIO},
    {"Power", SIGPWR},           {"BadCall", SIGSYS},    {"Trap", SIGTRAP},     {"Abort", SIGABRT},
    {"StackFault", SIGSTKFLT},   {"RealTimeFirst", 0},   {"RealTimeLast", -1},
};

int number_of(const Ending& e) { return e.number == 0 ? SIGRTMIN : e.number == -1 ? SIGRTMAX : e.number; }

enum class Mode { front_end, raw_keys };

struct Outcome {
    bool same_signal = false, modes_back = false, screen_back = false;
};

// As root, qtv runs once as root and once as nobody (through setpriv); as
// anyone else, once as that user.
constexpr uid_t unprivileged = 65534;

bool can_drop_privileges() { return getuid() == 0 && std::system("setpriv --version >/dev/null 2>&1") == 0; }

Outcome end_by(const Ending& ending, Mode mode, bool as_nobody) {
    Outcome o;
    int number = number_of(ending);
    std::string game = pty_run::make_temporary_directory("qtv-ending-");
    pty_run::write_text_file(game + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    if (as_nobody) {
        EXPECT_EQ(chown(game.c_str(), unprivileged, unprivileged), 0);
        EXPECT_EQ(chown((game + "/QTV.DAT").c_str(), unprivileged, unprivileged), 0);
    }
    std::string page = game + "/page";
    pty_run::Session s;
    int go[2];
    EXPECT_EQ(pipe(go), 0);
    EXPECT_TRUE(s.start_function(25, 80, [&]() -> int {
        // qtv starts once the terminal's modes before it are known.
        char byte;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) return 125;
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (mode == Mode::raw_keys) {
            int out = open(page.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
        }
        std::vector<std::string> argv{qtv};
        if (as_nobody)
            argv = {"/usr/bin/setpriv",
                    "--reuid=" + std::to_string(unprivileged),
                    "--regid=" + std::to_string(unprivileged),
                    "--clear-groups",
                    "--",
                    qtv};
        return pty_run::exec_in(game, argv, {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/true"});
    }));
    close(go[0]);
    termios before{};
    EXPECT_EQ(tcgetattr(s.master, &before), 0);
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // Waiting at the title, in the launcher's own modes. The front-end takes
    // them before it holds the terminal for a signal; its title comes after.
    termios during{};
    for (int i = 0; i < 1000; ++i) {
        s.read_some(10);
        tcgetattr(s.master, &during);
        if (!same_modes(before, during) && (mode == Mode::raw_keys || s.output.find("continue") != std::string::npos))
            break;
    }
    EXPECT_FALSE(same_modes(before, during)) << "qtv never took the terminal; it showed: " << s.output;
    s.read_until_quiet(200);
    size_t sent_at = s.output.size();
    kill(s.pid, number);
    EXPECT_TRUE(s.wait_exit(5000));
    o.same_signal = WIFSIGNALED(s.status) && WTERMSIG(s.status) == number;
    termios after{};
    o.modes_back = tcgetattr(s.master, &after) == 0 && same_modes(before, after);
    std::string tail = s.output.substr(sent_at);
    o.screen_back = tail.find("\x1b[?25h") != std::string::npos && tail.find("\x1b[?1049l") != std::string::npos;
    pty_run::remove_directory(game);
    return o;
}

TEST(EndingSignals, HandTheTerminalBackThenEndQtvByTheSameSignal) {
    if (getuid() == 0 && !can_drop_privileges()) std::printf("setpriv cannot run: the runs as nobody are left out\n");
    std::vector<bool> runners{false};
    if (can_drop_privileges()) runners.push_back(true);
    int runs = 0, same_signal = 0, modes_back = 0, front_ends = 0, screen_back = 0;
    for (const Ending& ending : endings)
        for (Mode mode : {Mode::front_end, Mode::raw_keys})
            for (bool as_nobody : runners) {
                SCOPED_TRACE(std::string(ending.name) +
                             (mode == Mode::front_end ? " in the front-end" : " with raw keys") +
                             (as_nobody ? ", as nobody" : ""));
                Outcome o = end_by(ending, mode, as_nobody);
                ++runs;
                EXPECT_TRUE(o.same_signal) << "qtv did not end by the signal";
                EXPECT_TRUE(o.modes_back) << "the terminal's modes stayed the launcher's";
                same_signal += o.same_signal;
                modes_back += o.modes_back;
                if (mode != Mode::front_end) continue;
                ++front_ends;
                EXPECT_TRUE(o.screen_back) << "the cursor stays hidden or the alternate screen on";
                screen_back += o.screen_back;
            }
    std::printf(
        "ending signals: %zu signals, in the terminal front-end and with raw keys, %s, %d runs: ended by the "
        "same signal %d, terminal modes as found %d, cursor and screen back %d of %d\n",
        std::size(endings), runners.size() == 2 ? "as root and as nobody" : "as this user", runs, same_signal,
        modes_back, screen_back, front_ends);
}

}  // namespace
