// A DOS game that starts through a batch file, played for real: qtv runs
// KLEP1.BAT through qtv-command in DOSBox, in an X server of the test's own;
// the batch starts an MZ program that writes a file and ends with a code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dosbox_harness.h"
#include "shell_command.h"
#include "terminal_pty.h"
#include "virtual_pc_fixture.h"
#include "xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";

void put_word(std::string& bytes, size_t at, unsigned value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// An MZ executable (a header of two paragraphs, then the code at CS:0000)
// that writes `text` into a new file `name` and ends with `code`.
std::string mz_program(const std::string& name, const std::string& text, uint8_t code) {
    std::string body = {
        '\x0E', '\x1F',                      // push cs; pop ds
        '\xB4', '\x3C',     '\x31', '\xC9',  // mov ah,3Ch; xor cx,cx
        '\xBA', 0,          0,               // mov dx,name
        '\xCD', '\x21',     '\x72', '\x10',  // int 21h; jc end
        '\x89', '\xC3',     '\xB4', '\x40',  // mov bx,ax; mov ah,40h
        '\xB9', 0,          0,               // mov cx,length
        '\xBA', 0,          0,               // mov dx,text
        '\xCD', '\x21',     '\xB4', '\x3E',  // int 21h; mov ah,3Eh
        '\xCD', '\x21',                      // int 21h
        '\xB8', char(code), '\x4C',          // end: mov ax,4C00h+code
        '\xCD', '\x21',                      // int 21h
    };
    put_word(body, 7, unsigned(body.size()));
    put_word(body, 18, unsigned(text.size()));
    put_word(body, 21, unsigned(body.size() + name.size() + 1));
    body += name + '\0' + text;
    std::string header(32, '\0');
    size_t total = header.size() + body.size();
    header[0] = 'M', header[1] = 'Z';
    put_word(header, 2, unsigned(total % 512));
    put_word(header, 4, unsigned((total + 511) / 512));
    put_word(header, 8, 2);        // header paragraphs
    put_word(header, 10, 0x10);    // minimum extra paragraphs
    put_word(header, 12, 0xFFFF);  // maximum
    put_word(header, 16, 0x100);   // SP, with SS at the image
    put_word(header, 24, 0x1C);    // relocation table (none)
    return header + body;
}

std::string shell_word(const std::string& s) {
    std::string quoted = "'";
    for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(DosboxBatchStart, TheLauncherResumesWhenTheBatchEndsInAnyDirectory) {
    std::string missing;
    if (!dosbox::available(missing)) GTEST_FAIL() << missing;
    XvfbDisplay x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start: install it with `make deps`";
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    // Every character a mount line could stumble on.
    for (const std::string name : {"game \"quoted\" 100% done", "spiel für \xC3\xBC", "it's"}) {
        SCOPED_TRACE(name);
        fs::path game = fs::path(here) / name;
        fs::create_directories(game);
        fs::create_directories(fs::path(here) / "home");
        write_file((game / "QTV.DAT").string(), game_state);
        write_file((game / "QTV.SCR").string(), closing_image);
        write_file((game / "GAME.EXE").string(), mz_program("RAN.TXT", "game ran\r\n", 7));
        write_file((game / "KLEP1.BAT").string(), "@echo off\r\nGAME.EXE\r\nif errorlevel 7 echo seven> LEVEL.TXT\r\n");
        std::string errors = here + "/errors";
        // No sound server: the run is the same wherever the suite runs.
        std::string line = "unset COMSPEC WAYLAND_DISPLAY PULSE_SERVER; echo x | env DISPLAY=" + x.display() +
                           " XDG_RUNTIME_DIR=" + here + "/home HOME=" + here + "/home XDG_STATE_HOME=" + here +
                           "/state " + qtv + " " + shell_word(game.string()) + " > " + here + "/page 2> " + errors;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The game's end is when its file appears; the launcher's, when qtv exits.
        auto started = Clock::now();
        Clock::time_point game_ended{}, launcher_ended{};
        int status = 0;
        while (Clock::now() - started < std::chrono::seconds(90)) {
            if (game_ended == Clock::time_point{} && fs::exists(game / "RAN.TXT")) game_ended = Clock::now();
            if (waitpid(pid, &status, WNOHANG) == pid) {
                launcher_ended = Clock::now();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (launcher_ended == Clock::time_point{}) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "qtv did not end: DOSBox stayed after the batch file";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(errors);
        ASSERT_NE(game_ended, Clock::time_point{})
            << "the game did not run on " << x.display() << ": " << read_file(errors);
        auto resumed = std::chrono::duration_cast<std::chrono::milliseconds>(launcher_ended - game_ended);
        std::printf("%s: the launcher resumed %lld ms after the game's end\n", name.c_str(),
                    static_cast<long long>(resumed.count()));
        EXPECT_LT(resumed.count(), 2000) << "the launcher resumed " << resumed.count() << " ms after the game";
        EXPECT_EQ(read_file((game / "RAN.TXT").string()), "game ran\r\n");
        EXPECT_EQ(read_file((game / "LEVEL.TXT").string()), "seven\r\n") << "the batch lost the game's exit code";
        EXPECT_EQ(read_file((game / "QTV.DAT").string()).substr(5, 3), " 0 ") << "QTV.DAT left marked";
        EXPECT_EQ(read_file(here + "/page").substr(0, 5), "Done!");
        // One line while DOSBox runs; DOSBox's own output in its log; nothing in the home directory.
        std::string log = here + "/state/qtv/dosbox.log";
        EXPECT_EQ(read_file(errors),
                  "qtv-command: KLEP1.BAT runs in the DOSBox window; DOSBox's output is in " + log + "\n");
        EXPECT_NE(read_file(log).find("DOSBox version"), std::string::npos) << read_file(log);
        // No sound server here, and where the machine has no sound device either, DOSBox is quiet about it.
        if (!fs::exists("/dev/snd")) {
            for (const char* complaint : {"ALSA", "Can't open audio", "sequencer"})
                EXPECT_EQ(read_file(log).find(complaint), std::string::npos) << read_file(log);
        }
        EXPECT_TRUE(fs::is_empty(fs::path(here) / "home")) << "DOSBox wrote into the home directory";
        fs::remove_all(game);
    }
}

// The game directory of the tests above, with one name.
void put_batch_game(const fs::path& game) {
    fs::create_directories(game);
    write_file((game / "QTV.DAT").string(), game_state);
    write_file((game / "QTV.SCR").string(), closing_image);
    write_file((game / "GAME.EXE").string(), mz_program("RAN.TXT", "game ran\r\n", 7));
    write_file((game / "KLEP1.BAT").string(), "@echo off\r\nGAME.EXE\r\nif errorlevel 7 echo seven> LEVEL.TXT\r\n");
}

// In the terminal: the one line while DOSBox has the game, then the closing
// page, and the terminal's modes as they were.
TEST(DosboxBatchStart, InTheTerminalOneLineSaysWhereTheGameIs) {
    std::string missing;
    if (!dosbox::available(missing)) GTEST_FAIL() << missing;
    XvfbDisplay x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start: install it with `make deps`";
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    fs::path game = fs::path(here) / "game dir";
    put_batch_game(game);
    fs::create_directories(fs::path(here) / "home");
    pty_run::Session s;
    std::string line = "unset COMSPEC WAYLAND_DISPLAY PULSE_SERVER; stty -g > " + here +
                       "/before; env DISPLAY=" + x.display() + " XDG_RUNTIME_DIR=" + here + "/home HOME=" + here +
                       "/home XDG_STATE_HOME=" + here + "/state " + qtv + " " + shell_word(game.string()) +
                       "; stty -g > " + here + "/after";
    ASSERT_TRUE(s.start(here, {"/bin/sh", "-c", line}, {"TERM=xterm-256color", "LANG=C.UTF-8"}, 25, 80));
    ASSERT_TRUE(s.read_until("Press any key", 20000)) << s.output;
    s.send("x");
    ASSERT_TRUE(s.wait_exit(90000)) << "qtv did not end: " << s.output;
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(read_file((game / "LEVEL.TXT").string()), "seven\r\n") << s.output;
    EXPECT_EQ(read_file((game / "QTV.DAT").string()).substr(5, 3), " 0 ");
    EXPECT_EQ(read_file(here + "/after"), read_file(here + "/before"));
    std::string window_line =
        "qtv-command: KLEP1.BAT runs in the DOSBox window; DOSBox's output is in " + here + "/state/qtv/dosbox.log\r\n";
    size_t said = s.output.find(window_line);
    ASSERT_NE(said, std::string::npos) << s.output;
    EXPECT_EQ(s.output.find(window_line, said + 1), std::string::npos) << "said twice";
    EXPECT_NE(s.output.find("Done!", said), std::string::npos) << "no closing page after the game";
    EXPECT_EQ(s.output.find("DOSBox version"), std::string::npos) << "DOSBox's output reached the terminal";
}

// DOSBox that cannot open its window: the line names its log, which says why.
TEST(DosboxBatchStart, DosboxThatFailsIsNamedWithItsLog) {
    std::string missing;
    if (!dosbox::available(missing)) GTEST_FAIL() << missing;
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    put_batch_game(fs::path(here) / "game");
    // A display whose socket cannot be there.
    ShellResult r = shell("echo x | env DISPLAY=" + here + "/no-such-display XDG_STATE_HOME=" + here +
                          "/state HOME=" + here + " timeout 60 " + qtv + " game");
    std::string log = here + "/state/qtv/dosbox.log";
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.substr(0, 5), "Done!");
    EXPECT_NE(r.errors.find("\nqtv: DOSBox failed (Can't init SDL"), std::string::npos) << r.errors;
    std::string ending = "; its output is in " + log + "\n";
    EXPECT_TRUE(r.errors.size() > ending.size() &&
                r.errors.compare(r.errors.size() - ending.size(), ending.size(), ending) == 0)
        << r.errors;
    EXPECT_NE(read_file(log).find("Exit to error: "), std::string::npos) << read_file(log);
    EXPECT_FALSE(fs::exists(fs::path(here) / "game" / "RAN.TXT"));
}

}  // namespace
