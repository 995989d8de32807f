// qtv in a real pseudo-terminal: what it sends, how it takes keys and
// signals, and the state it leaves the terminal in.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "host/raw_keys.h"
#include "host/terminal.h"
#include "platform/virtual/machine_state.h"
#include "tests/terminal_pty.h"

namespace {

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
const std::string launch_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string marked_state = "ABC\r\n 1 \r\n 252 \r\n";  // the game started, not yet returned
const std::string unmarked_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string prompt = "Press any key to continue";
const std::string loading = " Loading Program -- Please wait ";
const std::string closing_words = "Closing words here";
constexpr int wait_ms = 10000;  // a generous bound: these tests wait for events, they do not time them

// SGR sequences of xterm-256color that the colours of the title screen must come out as.
const std::string bright_white_on_red = "\x1b[97m\x1b[41m";
const std::string black_on_light_grey = "\x1b[30m\x1b[47m";
const std::string blue_background = "\x1b[44m";
const std::string leave_alternate_screen = "\x1b[?1049l";
const std::string cursor_shown = "\x1b[?25h", cursor_hidden = "\x1b[?25l";

// A game directory: the launch-state file, a closing screen, a wrapper that
// records the terminal's modes around the run, its exit code and qtv's pid.
class GameDirectory {
public:
    GameDirectory() : path_(pty_run::make_temporary_directory("qtv-terminal-")) {
        pty_run::write_text_file(path_ + "/QTV.DAT", launch_state);
        pty_run::write_text_file(path_ + "/closing.txt", "\n\n     " + closing_words + "\n");
        std::string command = "'" + qtv_screen + "' make '" + path_ + "/closing.txt' '" + path_ + "/QTV.SCR' --attr 1F";
        built_screen_ = std::system(command.c_str()) == 0;
        write_script("run.sh",
                     "stty -g > before\n"
                     "sh -c 'echo $$ > pid; exec \"$0\"' '" +
                         qtv +
                         "'\n"
                         "echo $? > rc\n"
                         "stty -g > after\n");
        write_script("game.sh", "touch ran\n");
    }
    ~GameDirectory() { pty_run::remove_directory(path_); }

    void write_script(const std::string& name, const std::string& body) {
        pty_run::write_text_file(path_ + "/" + name, "#!/bin/sh\n" + body);
        chmod((path_ + "/" + name).c_str(), 0755);
    }
    std::string file(const std::string& name) const { return pty_run::read_text_file(path_ + "/" + name); }
    bool exists(const std::string& name) const { return access((path_ + "/" + name).c_str(), F_OK) == 0; }
    const std::string& path() const { return path_; }
    bool ready() const { return !path_.empty() && built_screen_; }

    // qtv through the wrapper, with COMSPEC naming one of the directory's scripts.
    bool start(pty_run::Session& s, const std::vector<std::string>& more_settings = {},
               const std::string& terminal_type = "xterm-256color") {
        std::vector<std::string> settings{"TERM=" + terminal_type, "LANG=C.UTF-8", "COMSPEC=" + path_ + "/game.sh"};
        settings.insert(settings.end(), more_settings.begin(), more_settings.end());
        return s.start(path_, {"/bin/sh", path_ + "/run.sh"}, settings, 25, 80);
    }
    pid_t qtv_pid() const { return pid_t(std::atoi(file("pid").c_str())); }

private:
    std::string path_;
    bool built_screen_ = false;
};

// Never hidden, or shown again after it was last hidden.
bool cursor_left_visible(const std::string& output) {
    size_t shown = output.rfind(cursor_shown);
    size_t hidden = output.rfind(cursor_hidden);
    return hidden == std::string::npos || (shown != std::string::npos && shown > hidden);
}

// A capability of a terminal type as terminfo gives it, through tput, so the
// expectation does not come from the code under test. Empty when it has none.
std::string terminfo(const std::string& type, const std::string& capability_and_parameters) {
    std::string out;
    FILE* p = popen(("tput -T '" + type + "' " + capability_and_parameters + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    std::erase(out, '\0');  // padding
    return out;
}

// The rendition a terminal shows text in after the sequences of its terminfo
// entry that set it. Resets clear the colours too, as terminals do.
struct Rendition {
    bool bold = false, reverse = false, blink = false, underline = false;
    int foreground = -1, background = -1;  // -1: the terminal's own
    bool operator==(const Rendition&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rendition& r) {
    return o << (r.bold ? "bold " : "") << (r.reverse ? "reverse " : "") << (r.blink ? "blink " : "")
             << (r.underline ? "underline " : "") << r.foreground << " on " << r.background;
}

class RenditionReader {
public:
    explicit RenditionReader(const std::string& type) {
        add(terminfo(type, "sgr0"), [](Rendition& r) { r = {}; });
        add(terminfo(type, "op"), [](Rendition& r) { r.foreground = r.background = -1; });
        add(terminfo(type, "bold"), [](Rendition& r) { r.bold = true; });
        add(terminfo(type, "rev"), [](Rendition& r) { r.reverse = true; });
        add(terminfo(type, "blink"), [](Rendition& r) { r.blink = true; });
        add(terminfo(type, "smul"), [](Rendition& r) { r.underline = true; });
        for (int c = 0; c < 8; ++c) {
            add(terminfo(type, "setaf " + std::to_string(c)), [c](Rendition& r) { r.foreground = c; });
            add(terminfo(type, "setab " + std::to_string(c)), [c](Rendition& r) { r.background = c; });
        }
        // sgr: standout underline reverse blink dim bold invisible protect altcharset.
        for (int bits = 0; bits < 16; ++bits) {
            Rendition set;
            set.underline = bits & 1;
            set.reverse = bits & 2;
            set.blink = bits & 4;
            set.bold = bits & 8;
            std::string parameters = std::string("0 ") + (set.underline ? "1 " : "0 ") + (set.reverse ? "1 " : "0 ") +
                                     (set.blink ? "1 " : "0 ") + "0 " + (set.bold ? "1 " : "0 ") + "0 0 0";
            add(terminfo(type, "sgr " + parameters), [set](Rendition& r) { r = set; });
        }
    }

    // The rendition at byte `at` of the output.
    Rendition at(const std::string& output, size_t at) const {
        Rendition r;
        for (size_t i = 0; i < at && i < output.size();) {
            size_t longest = 0;
            const std::function<void(Rendition&)>* change = nullptr;
            for (const auto& [sequence, effect] : changes_)
                if (sequence.size() > longest && output.compare(i, sequence.size(), sequence) == 0) {
                    longest = sequence.size();
                    change = &effect;
                }
            if (change) (*change)(r);
            i += longest ? longest : 1;
        }
        return r;
    }

private:
    void add(const std::string& sequence, std::function<void(Rendition&)> effect) {
        if (sequence.empty()) return;
        changes_.emplace(sequence, std::move(effect));
    }
    std::map<std::string, std::function<void(Rendition&)>> changes_;
};

Rendition rendition(bool bold, bool reverse, int foreground, int background) {
    Rendition r;
    r.bold = bold;
    r.reverse = reverse;
    r.foreground = foreground;
    r.background = background;
    return r;
}

}  // namespace

TEST(TerminalSession, TitleScreenColoursAsTheTerminalReceivesThem) {
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    pty_run::Session s;
    ASSERT_TRUE(game.start(s));
    ASSERT_TRUE(s.read_until(prompt, wait_ms)) << "no title screen; the run ended with:\n" << s.output;
    s.read_until_quiet(100);
    std::string title = s.output;
    // PC red (4) is ANSI red (1); PC bright white (15) is ANSI bright white.
    EXPECT_NE(title.find(bright_white_on_red), std::string::npos);
    EXPECT_EQ(title.find(blue_background), std::string::npos);
    EXPECT_NE(title.find(cursor_hidden), std::string::npos);
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_NE(s.output.find(black_on_light_grey + loading), std::string::npos);
}

TEST(TerminalSession, KeyEndsTheWaitAndTheTerminalComesBackAsItWas) {
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    pty_run::Session s;
    ASSERT_TRUE(game.start(s));
    ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
    EXPECT_FALSE(game.exists("ran")) << "the game ran before the key";
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_EQ(game.file("rc"), "0\n");
    EXPECT_TRUE(game.exists("ran"));
    EXPECT_EQ(game.file("QTV.DAT").substr(0, unmarked_state.size()), unmarked_state);
    ASSERT_FALSE(game.file("before").empty());
    EXPECT_EQ(game.file("after"), game.file("before"));
    EXPECT_TRUE(cursor_left_visible(s.output));
    // The last screen stays readable on the terminal's own screen.
    size_t left = s.output.rfind(leave_alternate_screen);
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(s.output.find(closing_words, left), std::string::npos);
    // And ends in the terminal's own colours, for the shell's prompt, which
    // goes where DOS's would: the start of the row after the cursor (row 23),
    // here above the screen's blue last row.
    const std::string colours_reset_then_row_24 = "\x1b[m\x1b[25;1H";
    ASSERT_GE(s.output.size(), colours_reset_then_row_24.size());
    EXPECT_EQ(s.output.substr(s.output.size() - colours_reset_then_row_24.size()), colours_reset_then_row_24);
}

TEST(TerminalSession, BreakSignalsAtTheTitleScreenEndTheRunCleanly) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        pty_run::Session s;
        ASSERT_TRUE(game.start(s));
        ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
        ASSERT_GT(game.qtv_pid(), 0);
        kill(game.qtv_pid(), signal_number);
        ASSERT_TRUE(s.wait_exit(wait_ms));
        EXPECT_EQ(game.file("rc"), "0\n");  // the break handler's end_program, not death by the signal
        EXPECT_FALSE(game.exists("ran"));
        EXPECT_EQ(game.file("QTV.DAT").substr(0, marked_state.size()), marked_state);
        EXPECT_EQ(game.file("after"), game.file("before"));
        EXPECT_TRUE(cursor_left_visible(s.output));
    }
}

TEST(TerminalSession, TheGameOwnsTheTerminalAndItsSignals) {
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    // The game records the modes it got, sends the launcher the signals a
    // terminal's Ctrl+C and Ctrl+\ would, and meets SIGINT with its default.
    game.write_script("game.sh",
                      "stty -g > game_modes\n"
                      "kill -INT $PPID; kill -QUIT $PPID\n"
                      "kill -INT $$\n"
                      "touch survived\n");
    pty_run::Session s;
    ASSERT_TRUE(game.start(s));
    ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_EQ(game.file("rc"), "0\n");
    EXPECT_EQ(game.file("game_modes"), game.file("before"));
    EXPECT_FALSE(game.exists("survived")) << "the game did not get SIGINT's default action";
    // The launcher went on normally after the game.
    EXPECT_EQ(game.file("QTV.DAT").substr(0, unmarked_state.size()), unmarked_state);
    EXPECT_EQ(game.file("after"), game.file("before"));
    // Its whole page drawn again after the game: the loading line a second time.
    size_t first = s.output.find(loading);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(s.output.find(loading, first + 1), std::string::npos);
}

TEST(TerminalSession, TerminationWhileTheGameRunsIsABreakOnceItReturns) {
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    game.write_script("game.sh", "kill -TERM $PPID\ntouch ran\n");
    pty_run::Session s;
    ASSERT_TRUE(game.start(s));
    ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_EQ(game.file("rc"), "0\n");
    EXPECT_TRUE(game.exists("ran")) << "the game was cut short";
    // The break came before the second rewrite.
    EXPECT_EQ(game.file("QTV.DAT").substr(0, marked_state.size()), marked_state);
    EXPECT_EQ(game.file("after"), game.file("before"));
}

TEST(TerminalSession, RefusesATerminalSmallerThanThePage) {
    for (auto [rows, columns] : {std::pair{23, 80}, std::pair{25, 79}}) {
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        pty_run::Session s;
        ASSERT_TRUE(
            s.start(game.path(), {qtv}, {"TERM=xterm-256color", "COMSPEC=" + game.path() + "/game.sh"}, rows, columns));
        ASSERT_TRUE(s.wait_exit(wait_ms));
        EXPECT_EQ(s.exit_code(), 2);
        EXPECT_NE(s.output.find(std::to_string(columns) + " columns by " + std::to_string(rows) + " lines"),
                  std::string::npos)
            << s.output;
        EXPECT_EQ(s.output.find("\x1b["), std::string::npos) << "the terminal was taken over";
        EXPECT_EQ(game.file("QTV.DAT"), launch_state) << "a file was touched";
        EXPECT_FALSE(game.exists("ran"));
    }
}

bool start(terminal_display::TerminalSession& session) {
    std::string message;
    return session.start(message);
}
bool start(RawKeys& raw) { return raw.start(); }

// Each front-end alone, in a child on its own terminal: each key sent as the
// terminal sends it comes out as the same bytes DOS returns, whether curses
// reads it or the raw keys do (while the page goes to a file); Ctrl+C then
// is the break.
template <class FrontEnd>
void keys_arrive_as_direct_console_input_bytes(const char* terminal_type) {
    SCOPED_TRACE(terminal_type);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pty_run::Session s;
    ASSERT_TRUE(s.start_function(25, 80, [&]() -> int {
        close(report[0]);
        setenv("TERM", terminal_type, 1);
        auto m = std::make_unique<virtual_pc::Machine>();
        FrontEnd front_end(*m);
        if (!start(front_end)) return 3;
        const char ready = 'R';
        (void)!write(report[1], &ready, 1);
        for (;;) {
            front_end.refill_keys(true);
            if (state_of(*m).break_requested || state_of(*m).input_ended) break;
            std::string bytes(state_of(*m).keys.begin(), state_of(*m).keys.end());
            state_of(*m).keys.clear();
            (void)!write(report[1], bytes.data(), bytes.size());
        }
        front_end.finish();
        return state_of(*m).break_requested ? 0 : 4;
    }));
    close(report[1]);
    auto read_report = [&](size_t count) {
        std::string got;
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
        while (got.size() < count && pty_run::Clock::now() < deadline) {
            s.read_some(0);  // keep the terminal's output flowing
            pollfd p{report[0], POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buffer[64];
                ssize_t n = read(report[0], buffer, std::min(sizeof buffer, count - got.size()));
                if (n <= 0) break;
                got.append(buffer, size_t(n));
            }
        }
        return got;
    };
    ASSERT_EQ(read_report(1), "R");
    const struct {
        const char* name;
        std::string sent, dos;
    } cases[] = {
        {"Up", "\x1bOA", std::string("\0\x48", 2)},
        {"Left", "\x1bOD", std::string("\0\x4B", 2)},
        {"Up, normal mode", "\x1b[A", std::string("\0\x48", 2)},
        {"F1", "\x1bOP", std::string("\0\x3B", 2)},
        {"F5", "\x1b[15~", std::string("\0\x3F", 2)},
        {"F12", "\x1b[24~", std::string("\0\x86", 2)},
        {"Shift+F1", "\x1b[1;2P", std::string("\0\x54", 2)},
        {"Ctrl+F10", "\x1b[21;5~", std::string("\0\x67", 2)},
        {"Alt+F12", "\x1b[24;3~", std::string("\0\x8C", 2)},
        {"Del", "\x1b[3~", std::string("\0\x53", 2)},
        {"Home", "\x1bOH", std::string("\0\x47", 2)},
        {"PgDn", "\x1b[6~", std::string("\0\x51", 2)},
        {"Shift+Tab", "\x1b[Z", std::string("\0\x0F", 2)},
        {"Alt+x", "\x1bx", std::string("\0\x2D", 2)},
        {"Esc", "\x1b", "\x1b"},
        {"Ctrl+A", "\x01", "\x01"},
        {"Tab", "\t", "\t"},
        {"Enter", "\r", "\r"},
        {"Backspace", "\x7f", "\x08"},
        {"e acute", "\xc3\xa9", "\x82"},
        {"light shade", "\xe2\x96\x91", "\xb0"},
        {"a", "a", "a"},
    };
    for (const auto& c : cases) {
        s.send(c.sent);
        EXPECT_EQ(read_report(c.dos.size()), c.dos) << c.name;
    }
    s.send("\x03");
    ASSERT_TRUE(s.wait_exit(wait_ms)) << "Ctrl+C did not break";
    EXPECT_EQ(s.exit_code(), 0);
    close(report[0]);
}

TEST(TerminalSession, KeysArriveAsDirectConsoleInputBytes) {
    keys_arrive_as_direct_console_input_bytes<terminal_display::TerminalSession>("xterm-256color");
    keys_arrive_as_direct_console_input_bytes<RawKeys>("xterm-256color");
}

TEST(TerminalSession, FailureScreensStayReadableAndTheTerminalComesBack) {
    const struct {
        const char* why;
        bool remove_launch_state;
        std::string display;
        std::string text;
    } cases[] = {
        {"no QTV.DAT", true, "", "A file necessary to run the program is missing."},
        {"a CGA", false, "QTV_DISPLAY=cga", "An EGA or VGA graphics card is required to run"},
        {"a monochrome adapter alone: monochrome text", false, "QTV_DISPLAY=mda",
         "An EGA or VGA graphics card is required to run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        if (c.remove_launch_state) unlink((game.path() + "/QTV.DAT").c_str());
        pty_run::Session s;
        ASSERT_TRUE(game.start(s, c.display.empty() ? std::vector<std::string>{} : std::vector{c.display}));
        ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
        EXPECT_EQ(game.file("rc"), "0\n");
        EXPECT_EQ(game.file("after"), game.file("before"));
        EXPECT_TRUE(cursor_left_visible(s.output));
        size_t left = s.output.rfind(leave_alternate_screen);
        ASSERT_NE(left, std::string::npos);
        EXPECT_NE(s.output.find(c.text, left), std::string::npos) << s.output.substr(left);
        EXPECT_FALSE(game.exists("ran"));
    }
}

// An exception out of the run (here from the child's start) still hands the
// terminal back in its modes, with the cursor shown, and goes on its way.
TEST(TerminalSession, AnExceptionHandsTheTerminalBack) {
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    pty_run::Session s;
    ASSERT_TRUE(s.start_function(25, 80, [&]() -> int {
        if (chdir(game.path().c_str()) != 0) return 3;
        setenv("TERM", "xterm-256color", 1);
        setenv("COMSPEC", "/bin/true", 1);
        termios before{}, after{};
        tcgetattr(STDIN_FILENO, &before);
        auto m = std::make_unique<virtual_pc::Machine>();
        virtual_pc::HostHooks hooks;
        hooks.execute = [](const std::string&, const std::vector<std::string>&) -> int {
            throw std::runtime_error("the child could not be started");
        };
        state_of(*m).keys.push_back('x');
        try {
            run_in_terminal(*m, hooks);
            return 4;
        } catch (const std::runtime_error&) {
        }
        tcgetattr(STDIN_FILENO, &after);
        bool same = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                    before.c_lflag == after.c_lflag && before.c_cflag == after.c_cflag &&
                    std::equal(std::begin(before.c_cc), std::end(before.c_cc), std::begin(after.c_cc));
        return same ? 0 : 5;
    }));
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_EQ(s.exit_code(), 0) << "4: no exception came out; 5: the modes were not given back";
    EXPECT_TRUE(cursor_left_visible(s.output));
    EXPECT_NE(s.output.find(leave_alternate_screen), std::string::npos);
}

// Terminals short of colours: xterm has eight, so a bright foreground is bold
// and the colour's dark half; vt100 has none, so a cell on a coloured
// background is in reverse video. The page left behind says it the same way.
struct FewColoursCase {
    const char* type;
    const char* capability;  // the terminfo entry that makes the type what it is
    const char* capability_value;
    Rendition prompt;   // bright white on red
    Rendition loading;  // black on light grey
    Rendition closing;  // bright white on blue
    bool alternate_screen;
};

void PrintTo(const FewColoursCase& c, std::ostream* os) { *os << c.type; }

class FewColours : public ::testing::TestWithParam<FewColoursCase> {};

TEST_P(FewColours, ShowTheColoursTheTerminalHas) {
    const FewColoursCase& c = GetParam();
    const std::string type = c.type;
    ASSERT_EQ(terminfo(type, c.capability), c.capability_value) << "the terminfo entry of " << type << " changed";
    RenditionReader reader(type);
    GameDirectory game;
    ASSERT_TRUE(game.ready());
    pty_run::Session s;
    ASSERT_TRUE(game.start(s, {}, type));
    ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
    EXPECT_EQ(reader.at(s.output, s.output.find(prompt)), c.prompt);
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms));
    EXPECT_EQ(game.file("rc"), "0\n");
    EXPECT_EQ(reader.at(s.output, s.output.find(loading)), c.loading);
    // The closing screen, in the page left behind: after the alternate screen
    // is left where there is one, else drawn where it stays.
    size_t left = 0;
    if (c.alternate_screen) {
        const std::string leave = terminfo(type, "rmcup");
        ASSERT_FALSE(leave.empty());
        left = s.output.rfind(leave);
        ASSERT_NE(left, std::string::npos);
    }
    size_t kept = s.output.find(closing_words, left);
    ASSERT_NE(kept, std::string::npos) << s.output.substr(left);
    EXPECT_EQ(reader.at(s.output, kept), c.closing);
    EXPECT_EQ(reader.at(s.output, s.output.size()), Rendition{}) << "the shell gets the page's colours";
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, FewColours,
    ::testing::Values(FewColoursCase{"xterm", "colors", "8\n", rendition(true, false, 7, 1),
                                     rendition(false, false, 0, 7), rendition(true, false, 7, 4), true},
                      FewColoursCase{"vt100", "setab 1", "", rendition(true, true, -1, -1),
                                     rendition(false, true, -1, -1), rendition(true, true, -1, -1), false}),
    [](const auto& info) { return std::string(info.param.type) == "xterm" ? "EightColours" : "NoColours"; });

// Keys from a pipe and the output on a terminal: no front-end draws the page,
// so qtv prints the last one as text.
TEST(TerminalSession, PipedKeysPrintTheLastPageOnTheTerminal) {
    std::string dir = pty_run::make_temporary_directory("qtv-piped-");
    ASSERT_FALSE(dir.empty());
    pty_run::write_text_file(dir + "/QTV.DAT", launch_state);
    // A screen file of five cells at B800:0000: "Done!" in light grey on black.
    pty_run::write_text_file(dir + "/QTV.SCR", std::string("\xFD\x00\xB8\x00\x00\x0A\x00", 7) +
                                                   "D\x07"
                                                   "o\x07"
                                                   "n\x07"
                                                   "e\x07"
                                                   "!\x07");
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    pty_run::Session s;
    ASSERT_TRUE(s.start_function(25, 80, [&]() -> int {
        dup2(keys[0], STDIN_FILENO);
        close(keys[0]);
        close(keys[1]);
        return pty_run::exec_in(dir, {qtv}, {"TERM=xterm-256color", "LANG=C.UTF-8", "COMSPEC=/bin/true"});
    }));
    close(keys[0]);
    EXPECT_EQ(write(keys[1], "x", 1), 1);
    close(keys[1]);
    ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
    EXPECT_EQ(s.exit_code(), 0) << s.output;
    EXPECT_EQ(s.output.rfind("Done!", 0), 0u) << "not the page's first row:\n" << s.output;
    EXPECT_EQ(s.output.find("\x1b"), std::string::npos) << "the terminal was driven:\n" << s.output;
    pty_run::remove_directory(dir);
}

namespace {

// Keys from the terminal, the page to a file: the keys are raw as in the
// front-end (no Enter needed, Ctrl+C a key, nothing echoed), the modes come back.
TEST(TerminalSession, KeysFromTheTerminalWhileThePageGoesToAFile) {
    const struct {
        const char* name;
        std::string sent;
        bool game_runs;
    } cases[] = {
        {"a key ends the wait", "x", true},
        {"Ctrl+C is the break", "\x03", false},
        {"Ctrl+\\ is the break", "\x1c", false},
        {"Ctrl+Alt+C is the break", "\x1b\x03", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        game.write_script("run.sh",
                          "stty -g > before\n"
                          "sh -c 'echo $$ > pid; exec \"$0\"' '" +
                              qtv +
                              "' > page.txt\n"
                              "echo $? > rc\n"
                              "stty -g > after\n");
        game.write_script("game.sh", "stty -g > game_modes\ntouch ran\n");
        pty_run::Session s;
        ASSERT_TRUE(game.start(s));
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
        while (game.qtv_pid() <= 0 && pty_run::Clock::now() < deadline) s.read_some(10);
        // A key typed before qtv takes the terminal would wait for Enter: wait for the raw mode.
        termios modes{};
        while (tcgetattr(s.master, &modes) == 0 && (modes.c_lflag & ICANON) && pty_run::Clock::now() < deadline)
            s.read_some(5);
        ASSERT_FALSE(modes.c_lflag & ICANON) << "qtv never took the terminal's keys raw";
        s.send(c.sent);  // no Enter after it
        ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
        EXPECT_EQ(game.file("rc"), "0\n");
        EXPECT_EQ(game.exists("ran"), c.game_runs);
        if (c.game_runs) {
            EXPECT_EQ(game.file("game_modes"), game.file("before")) << "the game did not get the terminal's own modes";
        }
        EXPECT_EQ(game.file("after"), game.file("before"));
        EXPECT_EQ(s.output.find("^"), std::string::npos) << "the key was echoed: " << s.output;
        EXPECT_EQ(s.output.find("\x1b["), std::string::npos) << "the terminal was drawn on: " << s.output;
        if (c.game_runs) {
            EXPECT_EQ(game.file("page.txt").rfind("\n\n     " + closing_words, 0), 0u) << game.file("page.txt");
            EXPECT_EQ(game.file("QTV.DAT").substr(0, unmarked_state.size()), unmarked_state);
        } else {
            // Broken at the title screen: the page is the title, QTV.DAT keeps the mark of a started game.
            EXPECT_NE(game.file("page.txt").find(prompt), std::string::npos) << game.file("page.txt");
            EXPECT_EQ(game.file("QTV.DAT").substr(0, marked_state.size()), marked_state);
        }
    }
}

// A terminal without cursor addressing cannot show the page: refused before anything is touched.
TEST(TerminalSession, RefusesATerminalThatCannotAddressTheCursor) {
    for (const char* type : {"dumb", "no-such-terminal-type", ""}) {
        SCOPED_TRACE(type);
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        pty_run::Session s;
        std::vector<std::string> settings{"COMSPEC=" + game.path() + "/game.sh"};
        if (*type) settings.push_back(std::string("TERM=") + type);
        else settings.push_back("TERM=");
        ASSERT_TRUE(s.start(game.path(), {qtv}, settings, 25, 80));
        ASSERT_TRUE(s.wait_exit(wait_ms));
        EXPECT_EQ(s.exit_code(), 2);
        EXPECT_NE(s.output.find("qtv: "), std::string::npos) << s.output;
        EXPECT_NE(s.output.find("| qtv > page.txt"), std::string::npos) << "no word on piping: " << s.output;
        // A type that terminfo lacks, or none: xterm-256color, which is there, is offered.
        bool unknown = std::string(type) != "dumb";
        EXPECT_EQ(s.output.find("cannot move the cursor") == std::string::npos, unknown) << s.output;
        EXPECT_EQ(s.output.find("TERM=xterm-256color qtv") != std::string::npos, unknown) << s.output;
        EXPECT_EQ(s.output.find("\x1b["), std::string::npos) << "the terminal was driven";
        EXPECT_EQ(game.file("QTV.DAT"), launch_state) << "a file was touched";
        EXPECT_FALSE(game.exists("ran"));
    }
}

}  // namespace

namespace {

// A line pasted at the title screen: its first key ends the wait, and a host
// game reads the rest of it, as on the PC the keyboard buffer keeps it for
// the game; in the front-end, with the page to a file, and from a pipe.
TEST(TerminalSession, KeysTypedAheadAtTheTitleReachTheGame) {
    const std::string rest = "rest of the line";
    const struct {
        const char* name;
        const char* redirection;
        bool pasted;  // at the title, into the terminal; else the pipe holds the line
    } cases[] = {
        {"in the terminal", "", true},
        {"with the page to a file", " > page.txt", true},
        {"from a pipe", " < keys.txt > page.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDirectory game;
        ASSERT_TRUE(game.ready());
        pty_run::write_text_file(game.path() + "/keys.txt", "x" + rest + "\nnext line\n");
        game.write_script("run.sh", "sh -c 'echo $$ > pid; exec \"$0\"' '" + qtv + "'" + c.redirection +
                                        "\n"
                                        "echo $? > rc\n");
        game.write_script("game.sh", "IFS= read -r line\nprintf '%s' \"$line\" > got\n");
        pty_run::Session s;
        ASSERT_TRUE(game.start(s));
        if (c.pasted) {
            // The title stands once qtv has its keys raw.
            auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
            termios modes{};
            while (game.qtv_pid() <= 0 || (tcgetattr(s.master, &modes) == 0 && (modes.c_lflag & ICANON))) {
                ASSERT_LT(pty_run::Clock::now(), deadline) << "qtv never took the terminal's keys raw";
                s.read_some(5);
            }
            if (!*c.redirection) {
                ASSERT_TRUE(s.read_until(prompt, wait_ms)) << s.output;
            }
            s.send("x" + rest + "\r");  // one write, as a paste comes
        }
        ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
        EXPECT_EQ(game.file("rc"), "0\n");
        EXPECT_EQ(game.file("got"), rest);
        EXPECT_EQ(game.file("QTV.DAT").substr(0, unmarked_state.size()), unmarked_state);
    }
}

}  // namespace
