// qtv in tmux, a terminal emulator: the screen as the terminal shows it,
// cell by cell with its colours, the cursor, a resize and the page left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal_pty.h"

namespace {

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string make_screen = QTV_BINARY_DIR "/host/make-screen";
constexpr int wait_ms = 10000;
constexpr int poll_interval_ms = 20;
constexpr int default_colour = -1;

struct Cell {
    std::string glyph;
    int foreground = default_colour;
    int background = default_colour;
};
using Grid = std::vector<std::vector<Cell>>;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// The SGR colour parameters that tmux writes in a captured pane.
void apply_sgr(const std::string& parameters, Cell& pen) {
    std::vector<int> p;
    size_t at = 0;
    while (at <= parameters.size()) {
        size_t end = parameters.find_first_of(";:", at);
        if (end == std::string::npos) end = parameters.size();
        p.push_back(end > at ? std::stoi(parameters.substr(at, end - at)) : 0);
        at = end + 1;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) pen.foreground = pen.background = default_colour;
        else if (v >= 30 && v <= 37) pen.foreground = v - 30;
        else if (v >= 90 && v <= 97) pen.foreground = v - 90 + 8;
        else if (v == 39) pen.foreground = default_colour;
        else if (v >= 40 && v <= 47) pen.background = v - 40;
        else if (v >= 100 && v <= 107) pen.background = v - 100 + 8;
        else if (v == 49) pen.background = default_colour;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.foreground : pen.background) = p[i + 2];
            i += 2;
        }
    }
}

// A captured pane (capture-pane -e -p) as rows of cells; the pen carries over lines.
Grid parse_capture(const std::string& text) {
    Grid grid(1);
    Cell pen;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else if (c == '\n') {
            grid.emplace_back();
            ++i;
        } else {
            size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            Cell cell = pen;
            cell.glyph = text.substr(i, length);
            grid.back().push_back(cell);
            i += length;
        }
    }
    return grid;
}

std::string row_text(const Grid& g, size_t row) {
    std::string s;
    if (row < g.size())
        for (const Cell& c : g[row]) s += c.glyph;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Tmux {
public:
    explicit Tmux(const std::string& socket) : base_("tmux -L '" + socket + "' -f /dev/null ") {}
    ~Tmux() { run(base_ + "kill-server 2>/dev/null"); }
    std::string operator()(const std::string& arguments) const { return run(base_ + arguments + " 2>&1"); }
    Grid capture() const { return parse_capture((*this)("capture-pane -p -e -N")); }
    // Captures until a row holds the text, or the time is up.
    Grid capture_until(const std::string& text) const {
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            std::string plain = (*this)("capture-pane -p");
            if (plain.find(text) != std::string::npos || pty_run::Clock::now() > deadline) return capture();
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
        }
    }

private:
    std::string base_;
};

}  // namespace

TEST(TerminalInTmux, TitleScreenCursorResizeAndTheLastPage) {
    ASSERT_FALSE(run("command -v tmux").empty())
        << "tmux is missing: install it with `make deps` (or `apt-get install -y tmux`)";
    std::string dir = pty_run::make_temporary_directory("qtv-tmux-");
    ASSERT_FALSE(dir.empty());
    pty_run::write_text_file(dir + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    pty_run::write_text_file(dir + "/closing.txt", "\n\n     Closing words here\n");
    ASSERT_EQ(std::system(("'" + make_screen + "' '" + dir + "/closing.txt' '" + dir + "/QTV.SCR' 1F").c_str()), 0);
    pty_run::write_text_file(dir + "/run.sh", "'" + qtv + "'\necho \"rc=$?\" > rc\n");

    Tmux tmux("qtv-test-" + std::to_string(getpid()));
    // An environment of its own: no QTV_* setting of the developer's reaches qtv.
    std::string started = tmux("start-server \\; set-option -g remain-on-exit on \\; new-session -d -x 80 -y 25 -c '" +
                               dir + "' 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 COMSPEC=/bin/true "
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
