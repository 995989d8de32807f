// Signals that qtv was started with ignored stay ignored, in qtv and in the
// game it starts; the game starts with no signal blocked. A table of runs
// with keys from a pipe, the game a script that notes its own signal state.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "terminal_pty.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";

uint64_t bit(int number) { return uint64_t(1) << (number - 1); }

// SigIgn and SigBlk of the game, from what it noted of /proc/self/status.
struct GameSignals {
    uint64_t ignored = 0, blocked = 0;
    bool noted = false;
};

GameSignals run_with_ignored(const std::vector<int>& ignored) {
    std::string game = pty_run::make_temporary_directory("qtv-inherited-");
    pty_run::write_text_file(game + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    pty_run::write_text_file(game + "/QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "D\x07");
    pty_run::write_text_file(game + "/game.sh", "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > noted\n");
    chmod((game + "/game.sh").c_str(), 0755);
    int keys[2];
    GameSignals g;
    if (pipe(keys) != 0) return g;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);
        close(keys[0]), close(keys[1]);
        for (int number : ignored) signal(number, SIG_IGN);
        _exit(pty_run::exec_in(game, {qtv}, {"COMSPEC=" + game + "/game.sh"}));
    }
    close(keys[0]);
    (void)!write(keys[1], "x", 1);
    close(keys[1]);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::istringstream lines(pty_run::read_text_file(game + "/noted"));
    std::string name, mask;
    while (lines >> name >> mask) {
        if (name == "SigIgn:") g.ignored = std::stoull(mask, nullptr, 16), g.noted = true;
        if (name == "SigBlk:") g.blocked = std::stoull(mask, nullptr, 16);
    }
    pty_run::remove_directory(game);
    return g;
}

struct Case {
    const char* what;
    std::vector<int> ignored;
};

TEST(InheritedSignals, StayIgnoredInQtvAndTheGame) {
    // Signals that qtv would otherwise catch to clean up before it ends
    // (SIGQUIT is the game's own while it runs, with its default action).
    const std::vector<int> ending = {SIGUSR1, SIGUSR2, SIGALRM, SIGTRAP, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
    const Case cases[] = {
        {"none ignored", {}},
        {"one ignored", {SIGUSR2}},
        {"several ignored, the real-time ones among them", {SIGUSR1, SIGALRM, SIGTRAP, SIGRTMIN + 5, SIGRTMAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameSignals g = run_with_ignored(c.ignored);
        ASSERT_TRUE(g.noted) << "the game did not run";
        uint64_t expected = 0;
        for (int number : c.ignored) expected |= bit(number);
        uint64_t watched = 0;
        for (int number : ending) watched |= bit(number);
        EXPECT_EQ(g.ignored & watched, expected) << std::hex << "SigIgn " << g.ignored;
        EXPECT_EQ(g.blocked, 0u) << std::hex << "SigBlk " << g.blocked;
    }
}

}  // namespace
