// The terminal's title as real terminals keep it: qtv's while it runs where
// the terminal can give the old one back, and after the run the title the
// terminal had before, in tmux (the pane's title) and in xterm, rxvt-unicode
// and st under Xvfb (the window's name).
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/terminal_pty.h"
#include "tests/tmux_screen.h"
#include "tests/x_terminal.h"

namespace {

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
const std::string old_title = "the shell at work";
const std::string qtv_title = "qtv: Ctrl+C quits";

// A game directory whose script gives the terminal a title, runs qtv, and
// records qtv's pid and exit code.
class TitledGame {
public:
    TitledGame() : dir_(pty_run::make_temporary_directory("qtv-title-")) {
        if (dir_.empty()) return;
        pty_run::write_text_file(dir_ + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        pty_run::write_text_file(dir_ + "/closing.txt", "\n\n     Closing words\n");
        built_ =
            std::system(("'" + qtv_screen + "' make '" + dir_ + "/closing.txt' '" + dir_ + "/QTV.SCR'").c_str()) == 0;
        pty_run::write_text_file(dir_ + "/run.sh", "printf '\\033]0;" + old_title +
                                                       "\\007'\n"
                                                       "sh -c 'echo $$ > pid; exec \"$0\"' '" +
                                                       qtv +
                                                       "'\n"
                                                       "echo $? > rc\n"
                                                       "exec sleep 60\n");
    }
    ~TitledGame() { pty_run::remove_directory(dir_); }
    bool ready() const { return built_; }
    const std::string& path() const { return dir_; }
    std::string file(const std::string& name) const { return pty_run::read_text_file(dir_ + "/" + name); }
    bool ended() const {
        return x_terminal::wait_until([&] { return !file("rc").empty(); });
    }
    // qtv has taken the terminal: its keys are raw.
    bool holds_the_terminal() const {
        return x_terminal::wait_until([&] {
            std::string pid = file("pid");
            if (pid.empty() || pid.back() != '\n') return false;
            pid.pop_back();
            int fd = open(("/proc/" + pid + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
            termios modes{};
            bool raw = fd >= 0 && tcgetattr(fd, &modes) == 0 && !(modes.c_lflag & ICANON);
            if (fd >= 0) close(fd);
            return raw;
        });
    }

private:
    std::string dir_;
    bool built_ = false;
};

TEST(TerminalTitle, InTmuxThePanesTitleComesBack) {
    TitledGame game;
    ASSERT_TRUE(game.ready());
    tmux_screen::Tmux tmux("qtv-title-" + std::to_string(getpid()));
    ASSERT_EQ(tmux("start-server \\; new-session -d -x 80 -y 25 -c '" + game.path() +
                   "' 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 COMSPEC=/bin/true /bin/sh run.sh'"),
              "");
    auto title = [&] {
        std::string t = tmux("display-message -p '#{pane_title}'");
        if (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    };
    ASSERT_TRUE(game.holds_the_terminal());
    EXPECT_TRUE(x_terminal::wait_until([&] { return title() == qtv_title; })) << title();
    tmux.capture_until("Press any key to continue");
    tmux("send-keys x");
    ASSERT_TRUE(game.ended());
    EXPECT_EQ(game.file("rc"), "0\n");
    EXPECT_TRUE(x_terminal::wait_until([&] { return title() == old_title; })) << title();
}

// xterm keeps a stack of titles; rxvt-unicode keeps none, and Debian's st
// takes neither CSI 22;0t nor 23;0t: qtv leaves their titles alone.
TEST(TerminalTitle, InXtermRxvtUnicodeAndStTheWindowsNameComesBack) {
    using x_terminal::Emulator;
    const struct {
        Emulator emulator;
        bool titled;  // qtv's title while it runs
    } cases[] = {{Emulator::xterm, true}, {Emulator::urxvt, false}, {Emulator::st, false}};
    x_terminal::Display display;
    ASSERT_TRUE(display.ready()) << "Xvfb is missing: install it with `make deps`";
    for (const auto& c : cases) {
        SCOPED_TRACE(x_terminal::program_of(c.emulator));
        TitledGame game;
        ASSERT_TRUE(game.ready());
        x_terminal::Window window(display, c.emulator, game.path(), "run.sh", {"LANG=C.UTF-8", "COMSPEC=/bin/true"});
        ASSERT_TRUE(window.ready()) << x_terminal::program_of(c.emulator) << " is missing: install it with `make deps`";
        ASSERT_TRUE(game.holds_the_terminal());
        if (c.titled) {
            EXPECT_TRUE(window.name_becomes(qtv_title)) << window.name();
        } else {
            EXPECT_TRUE(window.name_becomes(old_title)) << window.name();
        }
        window.keys("x");
        ASSERT_TRUE(game.ended());
        EXPECT_EQ(game.file("rc"), "0\n");
        EXPECT_TRUE(window.name_becomes(old_title)) << window.name();
    }
}

}  // namespace
