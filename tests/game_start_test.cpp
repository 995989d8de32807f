// When the game does not start, qtv says why in one line on standard error,
// once the terminal is handed back: a table of the reasons, each run through
// pipes, with raw keys from a terminal while the page goes to a file, and in
// the terminal itself.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <vector>

#include "shell_command.h"
#include "terminal_pty.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";
const std::string leave_alternate_screen = "\x1b[?1049l";
constexpr int wait_ms = 10000;  // a bound for events, not a timing

enum class FrontEnd { pipes, raw_keys, terminal };

struct Reason {
    const char* why;
    std::string prepare;   // shell commands in the game's directory, after QTV.DAT and QTV.SCR
    std::string settings;  // assignments before qtv; COMSPEC, DISPLAY and WAYLAND_DISPLAY start unset
    std::string program;   // qtv unless given
    std::string errors;    // all of standard error through pipes; {here} is the game's directory
};

std::string with_directory(std::string text, const std::string& here) {
    for (size_t at; (at = text.find("{here}")) != std::string::npos;) text.replace(at, 6, here);
    return text;
}

const std::string state_log = "{here}/state/qtv/dosbox.log";
const std::string dosbox_window_line =
    "qtv-command: KLEP1.EXE runs in the DOSBox window; DOSBox's output is in " + state_log + "\n";

const Reason reasons[] = {
    {"COMSPEC names nothing", "", "COMSPEC={here}/COMMAND.COM", "",
     "qtv: COMSPEC={here}/COMMAND.COM names nothing that runs (missing); unset COMSPEC to run the game through "
     "qtv-command, or name a program there\n"},
    {"COMSPEC names a file that is not executable", "touch shell", "COMSPEC={here}/shell", "",
     "qtv: COMSPEC={here}/shell names nothing that runs (not executable); unset COMSPEC to run the game through "
     "qtv-command, or name a program there\n"},
    {"qtv copied alone, without its qtv-command", "mkdir alone && cp " + qtv + " alone/", "", "{here}/alone/qtv",
     "qtv: cannot find its qtv-command, which runs the game: {here}/alone/qtv-command is missing; install the two "
     "together (make install), or name a command processor in COMSPEC\n"},
    {"KLEP1 missing", "", "", "",
     "qtv: KLEP1 is missing: no KLEP1.COM, KLEP1.EXE, KLEP1.BAT or program KLEP1 in {here}; qtv runs in the game's "
     "directory: start it there, or name it: qtv DIR\n"},
    {"KLEP1 without its execute bit", "printf '#!/bin/sh\\ntouch ran\\n' > klep1", "", "",
     "qtv: klep1 in {here} is not executable: chmod +x {here}/klep1\n"},
    {"a DOS game without DOSBox", "printf '\\315\\040' > KLEP1.EXE && mkdir bin", "PATH={here}/bin DISPLAY=:97", "",
     "qtv: KLEP1.EXE is a DOS game and needs DOSBox, which is not installed: apt-get install dosbox\n"},
    {"a DOS game without a graphical display", "printf '\\315\\040' > KLEP1.EXE", "", "",
     "qtv: KLEP1.EXE is a DOS game, which DOSBox shows in a window, and this is no graphical session (neither "
     "DISPLAY nor WAYLAND_DISPLAY is set): run qtv in a desktop session, or play it in the browser: make web "
     "GAME={here}\n"},
    {"DOSBox gives up",
     "printf '\\315\\040' > KLEP1.EXE && mkdir bin && "
     "printf '#!/bin/sh\\necho \"Exit to error: No available video device\"\\n' > bin/dosbox && "
     "chmod +x bin/dosbox",
     "PATH={here}/bin:/usr/bin:/bin DISPLAY=:97", "",
     dosbox_window_line + "qtv: DOSBox failed (No available video device); its output is in " + state_log + "\n"},
    {"another command processor finds no game", "printf '#!/bin/sh\\nexit 127\\n' > shell && chmod +x shell",
     "COMSPEC={here}/shell", "",
     "qtv: the command processor COMSPEC={here}/shell did not find the game (exit status 127)\n"},
    {"another command processor cannot run it", "printf '#!/bin/sh\\nexit 126\\n' > shell && chmod +x shell",
     "COMSPEC={here}/shell", "",
     "qtv: the command processor COMSPEC={here}/shell could not run the game (exit status 126)\n"},
    // No reason: the game ran, and its own exit status is its own affair.
    {"a game that ran and ended with 127", "printf '#!/bin/sh\\ntouch ran\\nexit 127\\n' > klep1 && chmod +x klep1", "",
     "", ""},
    {"a game that ran through another command processor", "printf '#!/bin/sh\\nexit 3\\n' > shell && chmod +x shell",
     "COMSPEC={here}/shell", "", ""},
};

std::string script_for(const Reason& r, const std::string& here, FrontEnd front_end) {
    std::string program = r.program.empty() ? qtv : with_directory(r.program, here);
    std::string setup = "unset COMSPEC DISPLAY WAYLAND_DISPLAY; export XDG_STATE_HOME=" + here + "/state; ";
    std::string run = "env " + with_directory(r.settings, here) + " " + program;
    switch (front_end) {
        case FrontEnd::pipes: return setup + "echo x | " + run;
        case FrontEnd::raw_keys: return setup + "exec " + run + " > page";
        case FrontEnd::terminal: return setup + "exec " + run;
    }
    return {};
}

bool raw_mode_on(int master) {
    termios modes{};
    return tcgetattr(master, &modes) == 0 && !(modes.c_lflag & ICANON);
}

void check_reason(const Reason& r, FrontEnd front_end) {
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    write_file("QTV.DAT", game_state);
    write_file("QTV.SCR", closing_image);
    if (!r.prepare.empty()) {
        ASSERT_EQ(shell(r.prepare).exit_code, 0) << r.prepare;
    }
    std::string expected = with_directory(r.errors, here);
    std::string line = expected.substr(expected.rfind('\n', expected.size() - 2) + 1);
    if (line.rfind("qtv: ", 0) != 0) line.clear();
    if (front_end == FrontEnd::pipes) {
        ShellResult result = shell(script_for(r, here, front_end));
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.errors, expected);
        EXPECT_EQ(result.output.substr(0, 5), "Done!");
        EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ") << "QTV.DAT not unmarked";
        return;
    }
    pty_run::Session s;
    std::vector<std::string> settings{"TERM=xterm-256color", "LANG=C.UTF-8"};
    ASSERT_TRUE(s.start(here, {"/bin/sh", "-c", script_for(r, here, front_end)}, settings, 25, 80));
    if (front_end == FrontEnd::terminal) {
        ASSERT_TRUE(s.read_until("Press any key", wait_ms)) << s.output;
    } else {
        for (auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
             !raw_mode_on(s.master) && pty_run::Clock::now() < deadline;)
            s.read_some(10);
    }
    s.send("x");
    ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ") << "QTV.DAT not unmarked";
    // The terminal turns each newline into CR LF.
    std::string shown = s.output;
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
    if (front_end == FrontEnd::raw_keys) {
        EXPECT_EQ(read_file("page").substr(0, 5), "Done!");
        EXPECT_EQ(shown, expected);
        return;
    }
    size_t handed_back = shown.rfind(leave_alternate_screen);
    ASSERT_NE(handed_back, std::string::npos) << shown;
    size_t page = shown.find("Done!", handed_back);
    ASSERT_NE(page, std::string::npos) << "no closing page left in the terminal";
    if (line.empty()) {
        EXPECT_EQ(shown.find("qtv: ", page), std::string::npos) << shown.substr(page);
        return;
    }
    size_t at = shown.find(line);
    EXPECT_GT(at, page) << "the line came before the closing page, which wipes it: " << shown;
    EXPECT_EQ(shown.find(line, at + 1), std::string::npos) << "said twice";
    EXPECT_EQ(shown.substr(shown.size() - line.size()), line) << "not the last thing in the terminal";
}

TEST(GameStart, EachReasonThroughPipes) {
    for (const Reason& r : reasons) {
        SCOPED_TRACE(r.why);
        check_reason(r, FrontEnd::pipes);
    }
}

TEST(GameStart, EachReasonWithRawKeysAndThePageToAFile) {
    for (const Reason& r : reasons) {
        SCOPED_TRACE(r.why);
        check_reason(r, FrontEnd::raw_keys);
    }
}

TEST(GameStart, EachReasonInTheTerminalBelowTheClosingPage) {
    for (const Reason& r : reasons) {
        SCOPED_TRACE(r.why);
        check_reason(r, FrontEnd::terminal);
    }
}

// A directory's name may hold a newline or an escape: the reason stays one
// line that acts on no terminal.
TEST(GameStart, AReasonNamingAnOddDirectoryIsOneEscapedLine) {
    TemporaryDirectory directory;
    const std::string game = "game\nnext\033[2J";
    ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
    write_file(game + "/QTV.DAT", game_state);
    write_file(game + "/QTV.SCR", closing_image);
    ShellResult r = shell("unset COMSPEC; echo x | " + qtv + " $'game\\nnext\\033[2J'");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
    EXPECT_EQ(r.errors.find('\033'), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("qtv: KLEP1 is missing: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("game\\nnext\\033[2J"), std::string::npos) << r.errors;
}

// The channel is qtv-command's alone: the game gets neither its name nor its
// descriptor. What the game inherits through qtv-command is what it inherits
// as the command processor itself (from the test's own runner too).
TEST(GameStart, TheGameInheritsNothingOfTheChannel) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);
    write_file("QTV.SCR", closing_image);
    // Each descriptor above 2 by its kind: a pipe's number differs from run to run.
    write_file(
        "klep1",
        "#!/bin/sh\nenv > env.txt\n"
        "for f in /proc/$$/fd/*; do [ \"${f##*/}\" -gt 2 ] && readlink \"$f\"; done | sed 's/:.*//' > fds.txt\n");
    chmod("klep1", 0755);
    ShellResult direct = shell("echo x | COMSPEC=./klep1 " + qtv);
    ASSERT_EQ(direct.errors, "");
    std::string inherited = read_file("fds.txt");
    ShellResult r = shell("unset COMSPEC; echo x | " + qtv);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file("env.txt").find("QTV_REASON_FD"), std::string::npos) << read_file("env.txt");
    EXPECT_EQ(read_file("fds.txt"), inherited);
}

}  // namespace
