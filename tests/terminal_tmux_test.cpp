// qtv in tmux, a terminal emulator: the screen as the terminal shows it,
// cell by cell with its colours, the cursor, a resize and the page left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal_pty.h"
#include "tests/tmux_screen.h"

namespace {

using namespace tmux_screen;

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
}  // namespace

TEST(TerminalInTmux, TitleScreenCursorResizeAndTheLastPage) {
    ASSERT_FALSE(run("command -v tmux").empty())
        << "tmux is missing: install it with `make deps` (or `apt-get install -y tmux`)";
    std::string dir = pty_run::make_temporary_directory("qtv-tmux-");
    ASSERT_FALSE(dir.empty());
    pty_run::write_text_file(dir + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    pty_run::write_text_file(dir + "/closing.txt", "\n\n     Closing words here\n");
    ASSERT_EQ(
        std::system(("'" + qtv_screen + "' make '" + dir + "/closing.txt' '" + dir + "/QTV.SCR' --attr 1F").c_str()),
        0);
    pty_run::write_text_file(dir + "/run.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\n");

    Tmux tmux("qtv-test-" + std::to_string(getpid()));
    // An environment of its own: no QTV_* setting of the developer's reaches qtv.
    std::string started =
        tmux("start-server \\; set-option -g remain-on-exit on \\; new-session -d -x 80 -y 25 -c '" + dir +
             "' 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 COMSPEC=/bin/true "
             "/bin/sh run.sh'");
    ASSERT_EQ(started, "");

    Grid title = tmux.capture_until("Press any key to continue");
    ASSERT_GE(title.size(), 25u) << tmux("capture-pane -p");
    const struct {
        int row;
        std::string text;
    } rows[] = {
        {0, "                        ┌─────────┐"},
        {1, "                  ┌─────┴───┐     │               (R)"},
        {3, "                  │   ┌─────┴╨──┐ │  Association of"},
        {7, "                      └────╨────┘    MEMBER"},
        {8, ""},
        {15, "          Check out the previews of Vortamex III: The Ulmar Passage"},
        {20, "          The Player's Garden.  See what you've been missing!"},
        {24, "                          Press any key to continue"},
    };
    for (const auto& r : rows) EXPECT_EQ(row_text(title, size_t(r.row)), r.text) << "row " << r.row;
    // Every cell bright white (15) on red (1 in the terminal's numbering).
    int cells = 0;
    for (int row = 0; row < 25; ++row)
        for (const Cell& c : title[size_t(row)]) {
            ++cells;
            if (c.foreground != 15 || c.background != 1) {
                ADD_FAILURE() << "row " << row << " '" << c.glyph << "' " << c.foreground << " on " << c.background;
                row = 25;
                break;
            }
        }
    EXPECT_EQ(cells, 2000);
    EXPECT_EQ(tmux("display-message -p '#{cursor_flag}'"), "0\n") << "the cursor shows on the title screen";

    // A larger window: the page is drawn again, whole, at the top left. tmux
    // keeps the cells of a growing window, so only the bytes qtv sends after
    // the resize show that it redrew.
    const std::string sent_after_resize = dir + "/after-resize";
    ASSERT_EQ(tmux("pipe-pane -o \"cat > '" + sent_after_resize + "'\""), "");
    tmux("resize-window -x 100 -y 30");
    auto redrawn_by = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
    auto sent = [&] { return pty_run::read_text_file(sent_after_resize); };
    const std::string middle_row = rows[5].text.substr(10);
    while ((sent().find(middle_row) == std::string::npos ||
            sent().find("Press any key to continue") == std::string::npos) &&
           pty_run::Clock::now() < redrawn_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
    EXPECT_NE(sent().find(middle_row), std::string::npos) << "row 15 was not sent again:\n" << sent();
    EXPECT_NE(sent().find("Press any key to continue"), std::string::npos) << "the prompt was not sent again";
    tmux("pipe-pane");
    Grid larger = tmux.capture_until("Press any key to continue");
    EXPECT_EQ(row_text(larger, 0), rows[0].text);
    EXPECT_EQ(row_text(larger, 24), rows[7].text);
    EXPECT_EQ(row_text(larger, 25), "") << "the page moved down";

    tmux("send-keys x");
    auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
    while (pty_run::read_text_file(dir + "/rc").empty() && pty_run::Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
    EXPECT_EQ(pty_run::read_text_file(dir + "/rc"), "rc=0\n");
    // The closing screen stays on the terminal, bright white on blue (4 in the terminal's numbering).
    Grid last = tmux.capture_until("Closing words here");
    bool found = false;
    for (size_t row = 0; row < last.size() && !found; ++row) {
        std::string text = row_text(last, row);
        size_t at = text.find("Closing words here");
        if (at == std::string::npos) continue;
        found = true;
        const Cell& c = last[row][5];
        EXPECT_EQ(c.glyph, "C");
        EXPECT_EQ(c.foreground, 15);
        EXPECT_EQ(c.background, 4);
    }
    EXPECT_TRUE(found) << tmux("capture-pane -p");
    pty_run::remove_directory(dir);
}
