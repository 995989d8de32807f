// qtv under every common terminal type, in tmux: what it writes outside
// curses (the page handed back, the title) goes through terminfo's padding,
// so no $<n> delay is ever written as text, and the last page is the page.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>

#include "host/terminal_title.h"
#include "tests/terminal_pty.h"
#include "tests/tmux_screen.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>  // last: it defines a macro for every capability name

namespace {

using namespace tmux_screen;

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
const std::string closing_words = "Closing words here";

TEST(TerminalTypes, TheLastPageIsThePageUnderEachType) {
    ASSERT_FALSE(run("command -v tmux").empty()) << "tmux is missing: install it with `make deps`";
    for (const char* type : {"vt100", "vt220", "linux", "screen", "xterm", "xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(type);
        std::string dir = pty_run::make_temporary_directory("qtv-types-");
        ASSERT_FALSE(dir.empty());
        pty_run::write_text_file(dir + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        pty_run::write_text_file(dir + "/closing.txt", "\n\n     " + closing_words + "\n\n\n   Last row\n");
        ASSERT_EQ(std::system(
                      ("'" + qtv_screen + "' make '" + dir + "/closing.txt' '" + dir + "/QTV.SCR' --attr 1F").c_str()),
                  0);
        pty_run::write_text_file(dir + "/run.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\nexec sleep 60\n");
        Tmux tmux("qtv-types-" + std::to_string(getpid()));
        ASSERT_EQ(tmux("start-server \\; new-session -d -x 80 -y 25 -c '" + dir +
                       "' 'env -i PATH=/usr/bin:/bin TERM=" + type + " LANG=C.UTF-8 COMSPEC=/bin/true /bin/sh run.sh'"),
                  "");
        const std::string sent = dir + "/sent";
        ASSERT_EQ(tmux("pipe-pane -o \"cat > '" + sent + "'\""), "");
        tmux.capture_until("Press any key to continue");
        tmux("send-keys x");
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
        while (pty_run::read_text_file(dir + "/rc").empty() && pty_run::Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
        EXPECT_EQ(pty_run::read_text_file(dir + "/rc"), "rc=0\n");
        Grid last = tmux.capture_until(closing_words);
        EXPECT_EQ(row_text(last, 2), "     " + closing_words) << tmux("capture-pane -p");
        EXPECT_EQ(row_text(last, 5), "   Last row");
        EXPECT_EQ(row_text(last, 6), "");
        EXPECT_EQ(tmux("capture-pane -p").find("$<"), std::string::npos) << tmux("capture-pane -p");
        tmux("pipe-pane");
        std::string bytes = pty_run::read_text_file(sent);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find("$<"), std::string::npos) << "padding written as text";
        pty_run::remove_directory(dir);
    }
}

// The title as each entry says the terminal takes it: pushed and popped on
// xterm's stack where the terminal keeps one, else left alone, since a status
// line's dsl empties the title rather than giving it back.
TEST(TerminalTypes, TheTitleAsEachTypeTakesIt) {
    using terminal_display::title_sequences;
    const std::string pushed = "\x1b[22;0t\x1b]0;qtv: Ctrl+C quits\x07", popped = "\x1b[23;0t";
    const struct {
        const char* type;
        bool stack;
    } cases[] = {
        {"tmux-256color", true},  {"tmux", true},
        {"xterm-256color", true}, {"xterm", true},
        {"st-256color", false},   {"putty", true},
        {"alacritty", true},      {"vte-256color", true},
        {"kitty", true},          {"rxvt-unicode-256color", false},
        {"rxvt-unicode", false},  {"vt100", false},
        {"vt220", false},         {"linux", false},
        {"screen", false},
    };
    unsetenv("TMUX");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        int error = 0;
        if (setupterm(c.type, STDOUT_FILENO, &error) != OK) {
            EXPECT_TRUE(std::string(c.type) == "kitty" || std::string(c.type) == "alacritty") << "no entry";
            continue;
        }
        TERMINAL* found = cur_term;
        auto t = title_sequences(terminal_display::title_abilities_from_terminfo(), terminal_display::title_text());
        EXPECT_EQ(t.show, c.stack ? pushed : "");
        EXPECT_EQ(t.hide, c.stack ? popped : "");
        del_curterm(found);
    }
    // In tmux, whatever TERM names, tmux keeps the stack; GNU screen keeps none.
    terminal_display::TitleAbilities screen_in_tmux{"screen-256color", false, true};
    EXPECT_EQ(title_sequences(screen_in_tmux, "t").hide, popped);
    terminal_display::TitleAbilities kitty{"xterm-kitty", false, false};
    EXPECT_EQ(title_sequences(kitty, "t").hide, popped);
    terminal_display::TitleAbilities screen{"screen-256color", false, false};
    EXPECT_EQ(title_sequences(screen, "t").show, "");
}

}  // namespace
