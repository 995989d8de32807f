// qtv in a real shell in tmux, as a person uses it: the demo in terminals of
// 80x24 and 80x25 with the shell's prompt after the last page, Ctrl-Z and fg
// while the game reads a line and at the title screen, qtv stopped and
// continued, and the terminal's break keys at the title and in the game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>

#include "tests/terminal_pty.h"
#include "tests/tmux_screen.h"

namespace {

using namespace tmux_screen;

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
const std::string demo = QTV_SOURCE_DIR "/demo";
const std::string prompt = "Press any key to continue";
const std::string shell_prompt = "$ ";
const std::string prompt_as_captured = "$";  // tmux trims the trailing space
constexpr int pc_blue = 4, pc_bright_white = 15;

bool wait_until(const std::function<bool()>& done) {
    auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
    while (!done()) {
        if (pty_run::Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
    }
    return true;
}

// A game directory with the demo's files, and bash in tmux in it.
class ShellInTmux {
public:
    ShellInTmux(int columns, int rows)
        : dir_(pty_run::make_temporary_directory("qtv-shell-")),
          tmux_("qtv-shell-" + std::to_string(getpid()) + "-" + std::to_string(rows)) {
        if (dir_.empty()) return;
        built_ = std::system(("cp '" + demo + "/QTV.DAT' '" + demo + "/KLEP1' '" + dir_ + "' && '" + qtv_screen +
                              "' make '" + demo + "/closing-screen.txt' '" + dir_ + "/QTV.SCR' --attr 1F")
                                 .c_str()) == 0;
        // A shell of its own: no QTV_* setting and no COMSPEC of the developer's reach qtv.
        started_ =
            tmux_("start-server \\; new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                  " -c '" + dir_ + "' 'env -i PATH=/usr/bin:/bin HOME=" + dir_ +
                  " TERM=tmux-256color LANG=C.UTF-8 PS1=\"" + shell_prompt + "\" bash --norc --noprofile -i'") == "" &&
            wait_until([&] { return plain().find(prompt_as_captured) != std::string::npos; });
    }
    ~ShellInTmux() { pty_run::remove_directory(dir_); }

    bool ready() const { return built_ && started_; }
    void type_line(const std::string& line) {
        std::string quoted;
        for (char c : line) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        tmux_("send-keys -l '" + quoted + "' \\; send-keys Enter");
    }
    void keys(const std::string& names) { tmux_("send-keys " + names); }
    std::string plain() const { return tmux_("capture-pane -p"); }
    Grid screen() const { return tmux_.capture(); }
    bool shows(const std::string& text) {
        return wait_until([&] { return plain().find(text) != std::string::npos; });
    }
    std::string file(const std::string& name) const { return pty_run::read_text_file(dir_ + "/" + name); }
    const std::string& path() const { return dir_; }
    int run_here(const std::string& command) const { return std::system(("cd '" + dir_ + "' && " + command).c_str()); }
    bool exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
    bool has(const std::string& name) {
        return wait_until([&] { return access((dir_ + "/" + name).c_str(), F_OK) == 0; });
    }
    // A file the shell writes a line into: there once the line is whole, not
    // just once the redirection has made the file.
    bool has_line(const std::string& name) {
        return wait_until([&] {
            std::string text = file(name);
            return !text.empty() && text.back() == '\n';
        });
    }
    void write_script(const std::string& name, const std::string& body) {
        pty_run::write_text_file(dir_ + "/" + name, "#!/bin/sh\n" + body);
        chmod((dir_ + "/" + name).c_str(), 0755);
    }
    // The pane's cursor row, counted from 0.
    int cursor_row() const { return std::atoi(tmux_("display-message -p '#{cursor_y}'").c_str()); }
    std::string tmux(const std::string& arguments) const { return tmux_(arguments); }
    // Whether the shell has handed the terminal to a job (its fg is done, so
    // what is typed next is the job's): the terminal's foreground group is no
    // longer the shell's own.
    bool gave_the_terminal_away() {
        std::string pid = tmux_("display-message -p '#{pane_pid}'");
        pid.erase(pid.find_last_not_of('\n') + 1);
        return wait_until([&] {
            std::string stat = pty_run::read_text_file("/proc/" + pid + "/stat");
            size_t name_end = stat.rfind(')');
            if (name_end == std::string::npos) return false;
            // After the name: state, parent, group, session, terminal, the terminal's foreground group.
            std::istringstream fields(stat.substr(name_end + 1));
            std::string state;
            long parent, group, session, terminal, foreground;
            fields >> state >> parent >> group >> session >> terminal >> foreground;
            return bool(fields) && foreground != std::atol(pid.c_str());
        });
    }

private:
    std::string dir_;
    Tmux tmux_;
    bool built_ = false, started_ = false;
};

// The demo's closing screen as its text file has it: one blank row, then the box.
std::vector<std::string> demo_closing_rows() {
    std::vector<std::string> rows;
    std::string text = pty_run::read_text_file(demo + "/closing-screen.txt");
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

// 80x24 shows the 24 rows that hold the cursor: rows 1-24 from the title
// screen on. After the run every row of the closing screen stands, bright
// white on blue, and the shell's prompt is on the row after the cursor's (23).
TEST(TerminalEveryday, TheDemoInTerminalsOf80x24And80x25) {
    for (int rows : {24, 25}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        ShellInTmux shell(80, rows);
        ASSERT_TRUE(shell.ready()) << shell.plain();
        shell.type_line("'" + qtv + "'; echo \"rc=$?\" > rc");
        ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
        int top = 25 - rows;  // the title screen's cursor is on row 24
        Grid title = shell.screen();
        EXPECT_EQ(row_text(title, size_t(24 - top)), "                          " + prompt);
        EXPECT_EQ(row_text(title, size_t(1 - top)), "                  ┌─────┴───┐     │               (R)");
        shell.keys("x");
        ASSERT_TRUE(shell.shows("Press Enter to return to the launcher.")) << shell.plain();
        shell.keys("Enter");
        ASSERT_TRUE(shell.has_line("rc"));
        EXPECT_EQ(shell.file("rc"), "rc=0\n");
        ASSERT_TRUE(wait_until([&] { return row_text(shell.screen(), size_t(23 + 1 - top)) == prompt_as_captured; }))
            << "the prompt is not on the row after the cursor's:\n"
            << shell.plain();
        Grid last = shell.screen();
        std::vector<std::string> closing = demo_closing_rows();
        ASSERT_GE(closing.size(), 9u);
        for (size_t row = 1; row < closing.size(); ++row) {
            std::string trimmed = closing[row];
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            EXPECT_EQ(row_text(last, row - size_t(top)), trimmed) << "page row " << row;
            const Cell& c = last[row - size_t(top)][0];
            EXPECT_EQ(c.foreground, pc_bright_white);
            EXPECT_EQ(c.background, pc_blue);
        }
        EXPECT_EQ(shell.cursor_row(), 23 + 1 - top);
    }
}

// A closing page with something on all 25 rows, left in a terminal of 24:
// every row is in the terminal, row 0 in the scrollback, and qtv-screen show
// leaves the same page in the same place.
TEST(TerminalEveryday, AtEightyByTwentyFourRowZeroIsInTheScrollback) {
    std::string text;
    for (int row = 0; row < 25; ++row) text += "row " + std::to_string(row) + "\n";
    struct Left {
        Grid screen, history;
        int cursor_row;
    };
    auto left_by = [&](bool by_qtv) -> Left {
        ShellInTmux shell(80, 24);
        EXPECT_TRUE(shell.ready()) << shell.plain();
        pty_run::write_text_file(shell.path() + "/closing.txt", text);
        EXPECT_EQ(shell.run_here("'" + qtv_screen + "' make closing.txt QTV.SCR --attr 1F"), 0);
        shell.write_script("KLEP1", "true\n");
        if (by_qtv) {
            shell.type_line("'" + qtv + "'; echo \"rc=$?\" > rc");
            EXPECT_TRUE(shell.shows(prompt)) << shell.plain();
            shell.keys("x");
        } else {
            shell.type_line("'" + qtv_screen + "' show QTV.SCR; echo \"rc=$?\" > rc");
        }
        EXPECT_TRUE(shell.has_line("rc"));
        EXPECT_EQ(shell.file("rc"), "rc=0\n");
        // The prompt where DOS puts its own: the start of the row after the cursor's (23).
        EXPECT_TRUE(wait_until([&] { return row_text(shell.screen(), 23).rfind(shell_prompt + "w 24", 0) == 0; }))
            << shell.plain();
        return {shell.screen(), parse_capture(shell.tmux("capture-pane -p -e -N -S - -E -1")), shell.cursor_row()};
    };
    Left qtv_left = left_by(true), show_left = left_by(false);
    for (const Left* left : {&qtv_left, &show_left}) {
        SCOPED_TRACE(left == &qtv_left ? "qtv" : "qtv-screen show");
        ASSERT_GE(left->history.size(), 1u);
        size_t last_history = left->history.size() - 1;
        while (last_history > 0 && row_text(left->history, last_history).empty()) --last_history;
        EXPECT_EQ(row_text(left->history, last_history), "row 0");
        EXPECT_EQ(left->history[last_history][0].background, pc_blue);
        for (size_t row = 0; row < 23; ++row) {
            EXPECT_EQ(row_text(left->screen, row), "row " + std::to_string(row + 1));
            EXPECT_EQ(left->screen[row][0].background, pc_blue);
        }
        EXPECT_EQ(left->cursor_row, 23);
    }
}

// Ctrl+Z stops the job and the shell notes its own modes meanwhile; fg
// continues it, and the job has the terminal again.
void stop_and_continue(ShellInTmux& shell) {
    shell.keys("C-z");
    ASSERT_TRUE(shell.shows("Stopped")) << shell.plain();
    shell.type_line("stty -g > stopped_modes");
    ASSERT_TRUE(shell.has("stopped_modes"));
    shell.type_line("fg");
    ASSERT_TRUE(shell.shows("fg")) << shell.plain();
    ASSERT_TRUE(shell.gave_the_terminal_away()) << shell.plain();
}

// The game reads a line; Ctrl-Z stops the job, fg continues it, and the game
// has its line in its own modes: the launcher touched neither.
TEST(TerminalEveryday, CtrlZAndFgWhileTheGameReadsALine) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    shell.write_script("KLEP1",
                       "stty -g > game_modes\necho 'game: type a line'\nread line\n"
                       "echo \"$line\" > got\nstty -g > game_modes_after\n");
    // One job: the shell stops and continues it whole.
    shell.write_script("go.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\n");
    shell.type_line("stty -g > shell_modes; ./go.sh");
    ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
    shell.keys("x");
    ASSERT_TRUE(shell.shows("game: type a line")) << shell.plain();
    ASSERT_NO_FATAL_FAILURE(stop_and_continue(shell));
    shell.type_line("hello");
    ASSERT_TRUE(shell.has_line("rc")) << shell.plain();
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
    EXPECT_EQ(shell.file("got"), "hello\n");
    ASSERT_FALSE(shell.file("shell_modes").empty());
    EXPECT_EQ(shell.file("game_modes"), shell.file("shell_modes"));
    EXPECT_EQ(shell.file("game_modes_after"), shell.file("game_modes")) << "the modes changed under the game";
    EXPECT_EQ(shell.file("stopped_modes"), shell.file("shell_modes"));
    EXPECT_EQ(shell.file("QTV.DAT").substr(0, 29), "Quobix demo installation\r\n 0 ");
    EXPECT_TRUE(shell.shows("Thank you for playing this Quobix demo."));
}

// A line pasted at the title screen: its first key ends the wait, the game
// started through qtv-command reads the rest of it, and nothing of it is left
// for the shell's command line.
TEST(TerminalEveryday, ALinePastedAtTheTitleIsTheGamesButItsFirstKey) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    shell.write_script("KLEP1", "IFS= read -r line\nprintf '%s' \"$line\" > got\n");
    shell.write_script("go.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\n");
    shell.type_line("./go.sh");
    ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
    shell.tmux("set-buffer -- 'xpasted at the title\n' \\; paste-buffer -d");
    ASSERT_TRUE(shell.has_line("rc")) << shell.plain();
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
    EXPECT_EQ(shell.file("got"), "pasted at the title");
    ASSERT_TRUE(shell.shows("Thank you for playing this Quobix demo."));
    // The shell's prompt stands alone on its line: nothing was left over for it.
    ASSERT_TRUE(wait_until([&] {
        std::string pane = shell.plain();
        pane.erase(pane.find_last_not_of('\n') + 1);
        return pane.size() >= 1 && pane.substr(pane.rfind('\n') + 1) == prompt_as_captured;
    })) << shell.plain();
}

// qtv stopped while it owns the terminal hands it back first: the
// terminal's modes are the shell's while it is stopped. Continued, it takes
// the terminal again and draws its whole page.
TEST(TerminalEveryday, StoppedAtTheTitleScreenItHandsTheTerminalBack) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    shell.write_script("go.sh", "sh -c 'echo $$ > pid; exec \"$0\"' '" + qtv + "'\necho \"rc=$?\" > rc\n");
    shell.type_line("stty -g > shell_modes; ./go.sh");
    ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
    ASSERT_TRUE(shell.has("pid"));
    pid_t pid = pid_t(std::atoi(shell.file("pid").c_str()));
    std::string pane_tty = shell.tmux("display-message -p '#{pane_tty}'");
    pane_tty.erase(pane_tty.find_last_not_of('\n') + 1);
    int terminal = open(pane_tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0) << pane_tty;
    termios shell_modes{}, now{};
    ASSERT_EQ(tcgetattr(terminal, &shell_modes), 0);
    EXPECT_FALSE(shell_modes.c_lflag & ICANON) << "qtv has not taken the terminal";
    kill(pid, SIGTSTP);
    auto stopped = [&] {
        std::string stat = pty_run::read_text_file("/proc/" + std::to_string(pid) + "/stat");
        size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
    };
    ASSERT_TRUE(wait_until(stopped)) << "qtv did not stop";
    ASSERT_EQ(tcgetattr(terminal, &now), 0);
    EXPECT_TRUE(now.c_lflag & ICANON) << "stopped with the terminal raw";
    EXPECT_TRUE(now.c_lflag & ECHO);
    EXPECT_EQ(shell.plain().find(prompt), std::string::npos) << "the page still stands in the terminal";
    kill(pid, SIGCONT);
    ASSERT_TRUE(shell.shows(prompt)) << "not drawn again:\n" << shell.plain();
    EXPECT_EQ(row_text(shell.screen(), 15), "          Check out the previews of Vortamex III: The Ulmar Passage");
    ASSERT_EQ(tcgetattr(terminal, &now), 0);
    EXPECT_FALSE(now.c_lflag & ICANON) << "the terminal was not taken again";
    close(terminal);
    shell.keys("x");
    ASSERT_TRUE(shell.shows("Press Enter to return to the launcher.")) << shell.plain();
    shell.keys("Enter");
    ASSERT_TRUE(shell.has_line("rc"));
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
}

// The terminal's break keys: Ctrl+C, Ctrl+\ and Ctrl+Alt+C are Ctrl-Break.
// At the title screen the break handler ends the run: the game is not run,
// exit code 0, the terminal's modes as before. While qtv owns the terminal
// its title names qtv and its quit key; afterwards it does not.
TEST(TerminalEveryday, CtrlCCtrlBackslashAndCtrlAltCAreCtrlBreak) {
    const std::string title = "qtv: Ctrl+C quits";
    for (const char* key : {"C-c", "C-\\\\", "C-M-c"}) {
        SCOPED_TRACE(key);
        ShellInTmux shell(80, 25);
        ASSERT_TRUE(shell.ready()) << shell.plain();
        shell.write_script("KLEP1", "touch ran\n");
        // "finished" comes after stty has written after_modes: the file itself
        // exists, empty, from the moment the shell opens it for stty.
        shell.type_line("stty -g > shell_modes; '" + qtv +
                        "'; echo \"rc=$?\" > rc; stty -g > after_modes; touch finished");
        ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
        EXPECT_EQ(shell.tmux("display-message -p '#{pane_title}'"), title + "\n");
        shell.keys(key);
        ASSERT_TRUE(shell.has("finished")) << shell.plain();
        EXPECT_EQ(shell.file("rc"), "rc=0\n");
        EXPECT_FALSE(shell.exists("ran"));
        EXPECT_EQ(shell.file("after_modes"), shell.file("shell_modes"));
        // Broken at the title screen: QTV.DAT keeps the mark of a started game.
        EXPECT_EQ(shell.file("QTV.DAT").substr(0, 29), "Quobix demo installation\r\n 1 ");
        EXPECT_NE(shell.tmux("display-message -p '#{pane_title}'"), title + "\n");
    }
}

// Ctrl+Z at the title screen stops qtv with the terminal handed back; fg
// draws the title screen again, and a key goes on with the run.
TEST(TerminalEveryday, CtrlZAndFgAtTheTitleScreen) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    // One job: the shell stops and continues it whole.
    shell.write_script("go.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\n");
    shell.type_line("stty -g > shell_modes; ./go.sh");
    ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
    shell.keys("C-z");
    ASSERT_TRUE(shell.shows("Stopped")) << shell.plain();
    EXPECT_EQ(shell.plain().find(prompt), std::string::npos) << "the page still stands in the terminal";
    shell.type_line("stty -g > stopped_modes");
    ASSERT_TRUE(shell.has("stopped_modes"));
    shell.type_line("fg");
    ASSERT_TRUE(shell.shows(prompt)) << "not drawn again:\n" << shell.plain();
    EXPECT_EQ(row_text(shell.screen(), 15), "          Check out the previews of Vortamex III: The Ulmar Passage");
    shell.keys("x");
    ASSERT_TRUE(shell.shows("Press Enter to return to the launcher.")) << shell.plain();
    shell.keys("Enter");
    ASSERT_TRUE(shell.has_line("rc"));
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
    EXPECT_EQ(shell.file("stopped_modes"), shell.file("shell_modes"));
    EXPECT_FALSE(shell.file("shell_modes").empty());
}

// With the page going to a file the keys are read raw and mean the same:
// Ctrl+Z stops the job with the terminal's modes given back, fg goes on.
TEST(TerminalEveryday, CtrlZAndFgWithThePageGoingToAFile) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    shell.write_script("go.sh", "'" + qtv + "' > page.txt\necho \"rc=$?\" > rc\n");
    shell.type_line("stty -g > shell_modes; ./go.sh");
    ASSERT_TRUE(shell.has("shell_modes"));
    std::string pane_tty = shell.tmux("display-message -p '#{pane_tty}'");
    pane_tty.erase(pane_tty.find_last_not_of('\n') + 1);
    int terminal = open(pane_tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0) << pane_tty;
    termios modes{};
    ASSERT_TRUE(wait_until([&] { return tcgetattr(terminal, &modes) == 0 && !(modes.c_lflag & ICANON); }))
        << "qtv never took the keys raw";
    close(terminal);
    ASSERT_NO_FATAL_FAILURE(stop_and_continue(shell));
    shell.keys("x");
    // The game writes to the same file as the page.
    ASSERT_TRUE(wait_until([&] { return shell.file("page.txt").find("Press Enter") != std::string::npos; }))
        << shell.plain();
    shell.keys("Enter");
    ASSERT_TRUE(shell.has_line("rc"));
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
    EXPECT_EQ(shell.file("stopped_modes"), shell.file("shell_modes"));
    EXPECT_NE(shell.file("page.txt").find("Thank you for playing this Quobix demo."), std::string::npos);
}

// While the game runs it has the terminal in its own modes: Ctrl+C is the
// game's (its SIGINT) and ends only the game; the launcher goes on to its
// closing screen and QTV.DAT is unmarked.
TEST(TerminalEveryday, CtrlCDuringTheGameEndsOnlyTheGame) {
    ShellInTmux shell(80, 25);
    ASSERT_TRUE(shell.ready()) << shell.plain();
    shell.write_script("KLEP1", "echo 'game: running'\nsleep 30\ntouch not_interrupted\n");
    shell.type_line("'" + qtv + "'; echo \"rc=$?\" > rc");
    ASSERT_TRUE(shell.shows(prompt)) << shell.plain();
    shell.keys("x");
    ASSERT_TRUE(shell.shows("game: running")) << shell.plain();
    shell.keys("C-c");
    ASSERT_TRUE(shell.has_line("rc")) << shell.plain();
    EXPECT_EQ(shell.file("rc"), "rc=0\n");
    EXPECT_FALSE(shell.exists("not_interrupted"));
    EXPECT_TRUE(shell.shows("Thank you for playing this Quobix demo.")) << shell.plain();
    EXPECT_EQ(shell.file("QTV.DAT").substr(0, 29), "Quobix demo installation\r\n 0 ");
}

}  // namespace
