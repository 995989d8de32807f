// qtv as a shell user meets it with pipes and files: --help and --version,
// the failure line on standard error, settings in any case, a large
// environment, a reader that leaves early, small limits, and qtv-command.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "shell_command.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string command = std::string(QTV_BINARY_DIR) + "/host/qtv-command";
const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";

using Result = ShellResult;

void write_game() {
    write_file("QTV.DAT", game_state);
    write_file("QTV.SCR", closing_image);
}

void write_script(const std::string& name, const std::string& body) {
    write_file(name, "#!/bin/sh\n" + body);
    chmod(name.c_str(), 0755);
}

TEST(HostEveryday, HelpAndVersionPrintExitZeroAndTouchNothing) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);  // no QTV.SCR: a run would create it
    write_script("game", "touch ran\n");
    Result help = shell("COMSPEC=./game " + qtv + " --help < /dev/null");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* words :
         {"game's directory", "QTV_MODEL", "QTV_MEMORY_KB", "QTV_NUMLOCK", "QTV_DOS_VERSION", "QTV_DISPLAY", "Ctrl+C",
          "Ctrl+Alt+C", "Ctrl-Break", "Ctrl+Z", "Exit codes", "qtv [DIR]", "SIGTERM", "80x24"})
        EXPECT_NE(help.output.find(words), std::string::npos) << words << " missing from:\n" << help.output;
    for (size_t start = 0, end; (end = help.output.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.output.substr(start, end - start);
    Result version = shell("COMSPEC=./game " + qtv + " --version < /dev/null");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output.rfind("qtv ", 0), 0u) << version.output;
    EXPECT_EQ(help.errors + version.errors, "");
    EXPECT_EQ(read_file("QTV.DAT"), game_state);
    EXPECT_FALSE(file_exists("QTV.SCR"));
    EXPECT_FALSE(file_exists("ran"));
}

// The command line as GNU programs have it: -h and -V are --help and
// --version, long options by an unambiguous beginning; anything else is
// refused with one line and the usage hint on standard error, exit code 2,
// nothing touched.
TEST(HostEveryday, TheOptionTable) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);  // no QTV.SCR: a run would create it
    write_script("game", "touch ran\n");
    const std::string usage = "Usage: qtv [DIR]\n";
    const struct {
        const char* arguments;
        int exit_code;
        std::string output_begins;
        std::string error_line;
    } cases[] = {
        {"-h", 0, usage, ""},
        {"--help", 0, usage, ""},
        {"--he", 0, usage, ""},
        {"-hV", 0, usage, ""},
        {"-V", 0, "qtv ", ""},
        {"--version", 0, "qtv ", ""},
        {"--v", 0, "qtv ", ""},
        {"-x", 2, "", "qtv: invalid option -- 'x'"},
        {"-hx", 2, "", "qtv: invalid option -- 'x'"},
        {"--helpme", 2, "", "qtv: unrecognized option '--helpme'"},
        {"--help=all", 2, "", "qtv: option '--help' doesn't allow an argument"},
        {"/C KLEP1", 2, "", "qtv: extra operand 'KLEP1'"},
        {"/C", 2, "", "qtv: cannot use '/C' as the game's directory: No such file or directory"},
        {"QTV.DAT", 2, "", "qtv: 'QTV.DAT' is not a directory"},
        {". extra", 2, "", "qtv: extra operand 'extra'"},
        {"-- -h", 2, "", "qtv: cannot use '-h' as the game's directory: No such file or directory"},
        {"--bogus --help", 2, "", "qtv: unrecognized option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Result r = shell("COMSPEC=./game " + qtv + " " + c.arguments + " < /dev/null");
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.output.substr(0, c.output_begins.size()), c.output_begins);
        if (c.exit_code == 2) {
            EXPECT_EQ(r.output, "");
        }
        EXPECT_EQ(r.errors, c.error_line.empty() ? "" : c.error_line + "\nTry 'qtv --help' for more information.\n");
        EXPECT_EQ(read_file("QTV.DAT"), game_state);
        EXPECT_FALSE(file_exists("QTV.SCR"));
        EXPECT_FALSE(file_exists("ran"));
    }
}

// qtv DIR from another directory: DIR is the DOS current directory, where
// the game runs and QTV.DAT is; a relative QTV_SCREENSHOT is named from
// where qtv was started.
TEST(HostEveryday, RunsInTheGameDirectoryNamedOnTheCommandLine) {
    TemporaryDirectory directory;
    ASSERT_EQ(mkdir("the game", 0755), 0);
    write_file("the game/QTV.DAT", game_state);
    write_file("the game/QTV.SCR", closing_image);
    write_script("the game/KLEP1", "pwd > ran\n");
    Result r = shell("echo x | env -u COMSPEC QTV_SCREENSHOT=shot.png " + qtv + " 'the game'");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.output.substr(0, 5), "Done!");
    EXPECT_EQ(read_file("the game/ran"), directory.path() + "/the game\n");
    EXPECT_EQ(read_file("the game/QTV.DAT").substr(0, 8), "ABC\r\n 0 ");
    EXPECT_TRUE(file_exists("shot.png"));
    EXPECT_FALSE(file_exists("the game/shot.png"));
    EXPECT_FALSE(file_exists("QTV.DAT"));
    EXPECT_EQ(r.errors, "");
    // qtv itself stays where it was started: the game's directory is held
    // open, not entered, and a relative COMSPEC is found there.
    write_script("the game/report", "readlink /proc/$PPID/cwd > qtv-directory\n");
    Result held = shell("echo x | COMSPEC=./report " + qtv + " 'the game'");
    EXPECT_EQ(held.exit_code, 0) << held.errors;
    EXPECT_EQ(read_file("the game/qtv-directory"), directory.path() + "\n");
    // A directory that is not the game's: the failure line names it.
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    Result wrong = shell("echo x | COMSPEC=/bin/true " + qtv + " elsewhere");
    EXPECT_EQ(wrong.exit_code, 0);
    EXPECT_NE(
        wrong.errors.find("file not found (DOS error 02h, code 3) in " + directory.path() + "/elsewhere; qtv runs"),
        std::string::npos)
        << wrong.errors;
}

// The screens stay as they are; standard error says why in one line.
TEST(HostEveryday, AFailureScreenIsExplainedInOneLineOnStandardError) {
    const struct {
        const char* why;
        std::string prepare;   // shell commands before the run
        std::string settings;  // before qtv
        std::string line;      // the whole of standard error
        std::string screen;    // on the page's second row
    } cases[] = {
        // Most likely started in another directory than the game's: said so.
        {"no QTV.DAT", "rm QTV.DAT", "",
         "qtv: QTV.DAT: file not found (DOS error 02h, code 3) in {here}; qtv runs in the game's directory: "
         "start it there, or name it: qtv DIR\n",
         "   A file necessary to run the program is missing."},
        // A rewrite cut between its delete and its rename: the last whole copy is QTV.$$$ alone.
        {"only a whole QTV.$$$",
         "{ cat QTV.DAT; head -c $((128 - $(wc -c < QTV.DAT))) /dev/zero | tr \"\\\\0\" \"\\\\032\"; } > QTV.\\$\\$\\$ "
         "&& rm QTV.DAT",
         "",
         "qtv: QTV.DAT: file not found (DOS error 02h, code 3); QTV.$$$ holds the last whole copy of QTV.DAT: "
         "rename it QTV.DAT before qtv runs again\n",
         "   A file necessary to run the program is missing."},
        // DOS finds QTV.DAT in any case: a renamed QTV.$$$ would take its place.
        {"a lower-case qtv.dat and a stray whole QTV.$$$ on DOS 2",
         "mv QTV.DAT qtv.dat && head -c 128 /dev/zero | tr \"\\\\0\" \"\\\\032\" > QTV.\\$\\$\\$", "QTV_DOS_VERSION=2 ",
         "", ""},
        {"a lower-case qtv.$$$, the only whole copy",
         "{ cat QTV.DAT; head -c $((128 - $(wc -c < QTV.DAT))) /dev/zero | tr \"\\\\0\" \"\\\\032\"; } > qtv.\\$\\$\\$ "
         "&& rm QTV.DAT",
         "",
         "qtv: QTV.DAT: file not found (DOS error 02h, code 3); QTV.$$$ holds the last whole copy of QTV.DAT: "
         "rename it QTV.DAT before qtv runs again\n",
         "   A file necessary to run the program is missing."},
        // Read-only for root too, as DOS refuses a read-only file to everyone; the way out named.
        {"a read-only QTV.DAT", "chmod 444 QTV.DAT", "",
         "qtv: QTV.DAT: access denied (DOS error 05h, code 13); QTV.DAT is not writable by this user (uid {uid}); "
         "to play anyway, play a copy of your own: cp -r {here} ~/{name} && qtv ~/{name}\n",
         "   A file necessary to run the program is missing."},
        // The words agree with doc/game-files.md's "Denied Access" for a link that leads nowhere.
        {"a dangling QTV.SCR link", "rm QTV.SCR && ln -s NONE.SCR QTV.SCR", "",
         "qtv: QTV.SCR: access denied (DOS error 05h, code 13)\n",
         "   A file necessary to run the program is missing."},
        // A QTV.DAT that is there but cannot be opened is not "not found".
        {"no descriptor left", "ulimit -n 7", "", "qtv: QTV.DAT: too many open files (DOS error 04h, code 15)\n",
         "   A file necessary to run the program is missing."},
        {"QTV.DAT held by another launcher past the wait",
         "flock QTV.DAT sh -c ': > held; exec sleep 7' </dev/null >/dev/null 2>&1 & "
         "until [ -e held ]; do sleep 0.05; done",
         "", "qtv: QTV.DAT: held by another launcher or program, waited for in vain (DOS error 20h, code 10)\n",
         "   A file necessary to run the program is missing."},
        {"no QTV.SCR: created empty, its header cannot be read", "rm QTV.SCR", "",
         "qtv: QTV.SCR: End of File (code 1)\n", "   A file necessary to run the program is missing."},
        {"a CGA", "", "QTV_DISPLAY=cga ",
         "qtv: the display code is 0000h (QTV_DISPLAY=cga), not an EGA or VGA; the launcher accepts 0001h 0002h "
         "0004h 0005h 0011h 0012h 0014h 0015h 0021h 0022h 0024h 0025h\n",
         "   An EGA or VGA graphics card is required to run"},
        {"a normal run", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TemporaryDirectory directory;
        write_game();
        Result r =
            shell((c.prepare.empty() ? "" : c.prepare + "; ") + "echo x | COMSPEC=/bin/true " + c.settings + qtv);
        EXPECT_EQ(r.exit_code, 0);
        std::string line = c.line;
        std::string name = directory.path().substr(directory.path().rfind('/') + 1);
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{here}", directory.path()},
                                          {"{name}", name},
                                          {"{uid}", std::to_string(geteuid())}})
            for (size_t at; (at = line.find(mark)) != std::string::npos;) line.replace(at, mark.size(), value);
        EXPECT_EQ(r.errors, line);
        size_t second_row = r.output.find('\n') + 1;
        if (!c.screen.empty()) EXPECT_EQ(r.output.substr(second_row, c.screen.size()), c.screen) << r.output;
        else EXPECT_EQ(r.output.substr(0, 5), "Done!");
    }
}

// A game installed by another user, or on read-only media: the screen is the
// DOS one, the line says what stands in the way and how to play anyway.
TEST(HostEveryday, AGameDirectoryThePlayerMayNotWriteSaysHowToPlayAnyway) {
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    const std::string way_out =
        "; to play anyway, play a copy of your own: cp -r " + here + "/game ~/game && qtv ~/game\n";
    shell("mkdir game && chmod 755 . game");
    if (getuid() != 0 || std::system("setpriv --version >/dev/null 2>&1") != 0) {
        std::printf("not root, or no setpriv: the run as another user is left out\n");
    } else {
        SCOPED_TRACE("installed by root, played by nobody");
        write_file("game/QTV.DAT", game_state);
        write_file("game/QTV.SCR", closing_image);
        Result r =
            shell("echo x | COMSPEC=/bin/true setpriv --reuid=65534 --regid=65534 --clear-groups -- " + qtv + " game");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.errors, "qtv: QTV.DAT: access denied (DOS error 05h, code 13); the directory " + here +
                                "/game is not writable by this user (uid 65534), and the launcher rewrites QTV.DAT "
                                "there" +
                                way_out);
        EXPECT_NE(r.output.find("A file necessary to run the program is missing."), std::string::npos) << r.output;
        EXPECT_EQ(read_file("game/QTV.DAT"), game_state);
    }
    if (shell("mount -t tmpfs -o size=1m tmpfs game").exit_code != 0) {
        std::printf("no file system can be mounted here: the run on read-only media is left out\n");
    } else {
        SCOPED_TRACE("on read-only media");
        write_file("game/QTV.DAT", game_state);
        write_file("game/QTV.SCR", closing_image);
        Result mounted = shell("mount -o remount,ro game");
        Result r = shell("echo x | COMSPEC=/bin/true " + qtv + " game");
        shell("umount game");
        ASSERT_EQ(mounted.exit_code, 0) << mounted.errors;
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.errors, "qtv: QTV.DAT: access denied (DOS error 05h, code 13); " + here +
                                "/game is on read-only media" + way_out);
    }
}

TEST(HostEveryday, SettingsAreReadWithoutRegardToCase) {
    TemporaryDirectory directory;
    write_game();
    Result r = shell("echo x | COMSPEC=/bin/true QTV_NUMLOCK=OFF QTV_DISPLAY=VGA+Hercules QTV_MODEL=Fe " + qtv);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file("QTV.DAT").substr(10, 7), " 254 \r\n");
    Result on = shell("echo x | COMSPEC=/bin/true QTV_NUMLOCK=On " + qtv);
    EXPECT_EQ(on.exit_code, 0) << on.errors;
    // A combination of known adapters that no machine has is named as such.
    for (const char* display : {"vga-mono+mda", "EGA-MONO+HERCULES", "vga+mda+hercules"}) {
        write_game();
        Result r = shell(std::string("echo x | COMSPEC=/bin/true QTV_DISPLAY=") + display + " " + qtv);
        EXPECT_EQ(r.exit_code, 2) << display;
        EXPECT_NE(r.errors.find("is no machine"), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find("unknown display"), std::string::npos) << r.errors;
        EXPECT_EQ(read_file("QTV.DAT"), game_state);
    }
}

// A game that reports what it got: its environment's size and the big entries.
TEST(HostEveryday, AnEnvironmentOfTwentyKilobytesReachesTheGameWhole) {
    TemporaryDirectory directory;
    write_game();
    write_script("game", "env | grep -c '^BIG' > big\nprintf %s \"$BIG19\" | wc -c > last\n");
    // Twenty entries of 1,000 bytes, all before COMSPEC.
    std::string big;
    for (int i = 0; i < 20; ++i) big += "BIG" + std::to_string(i) + "=" + std::string(1000, char('a' + i)) + " ";
    Result r = shell("echo x | env -i PATH=/usr/bin:/bin " + big + "COMSPEC=./game " + qtv);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file("big"), "20\n") << "the game did not run, or lost entries";
    EXPECT_EQ(read_file("last"), "1000\n");
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
}

TEST(HostEveryday, AnEnvironmentOverDosLimitKeepsComspecAndSaysWhatWasLeftOut) {
    TemporaryDirectory directory;
    write_game();
    write_script("game", "env | grep -c '^BIG' > big\n");
    std::string big;
    for (int i = 0; i < 40; ++i) big += "BIG" + std::to_string(i) + "=" + std::string(1000, 'x') + " ";
    Result r = shell("echo x | env -i PATH=/usr/bin:/bin COMSPEC=./game " + big + "AFTER=1 " + qtv);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(file_exists("big")) << "COMSPEC was dropped: " << r.errors;
    // About 32 entries of 1 KB fit; the last ones are named.
    EXPECT_NE(r.errors.find("32 KiB"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("AFTER"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("BIG39"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("BIG0,"), std::string::npos) << r.errors;
    int kept = std::atoi(read_file("big").c_str());
    EXPECT_GE(kept, 30);
    EXPECT_LE(kept, 32);
}

TEST(HostEveryday, AReaderThatLeavesEarlyEndsTheRunQuietly) {
    TemporaryDirectory directory;
    write_game();
    // A reader that has gone before the page comes; a slow key makes sure of it.
    Result r = shell("(sleep 0.2; echo x) | COMSPEC=/bin/true " + qtv + " | head -c 0; echo ${PIPESTATUS[1]} > status");
    EXPECT_EQ(read_file("status"), "0\n") << "qtv died of a signal or failed";
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
}

TEST(HostEveryday, AFileSizeLimitIsAFailedWriteNotADeath) {
    TemporaryDirectory directory;
    write_game();
    // The limit for qtv alone; its messages come through the pipe, which no limit touches.
    Result r = shell("(ulimit -f 0; echo x | COMSPEC=/bin/true " + qtv + " 2>&1)");
    EXPECT_EQ(r.exit_code, 0) << "qtv died of SIGXFSZ";
    EXPECT_EQ(read_file("QTV.DAT"), game_state) << "QTV.DAT lost its contents";
    EXPECT_FALSE(file_exists("QTV.$$$"));
    EXPECT_NE(r.output.find("A file necessary to run the program is missing."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Disk Full (code 2)"), std::string::npos) << r.output;
}

TEST(HostEveryday, ASmallStackLimitIsNoCrash) {
    TemporaryDirectory directory;
    write_game();
    Result r = shell("ulimit -s 1024; echo x | COMSPEC=/bin/true " + qtv);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.substr(0, 5), "Done!");
}

// A stand-in dosbox on PATH records how it was called: its arguments, the
// settings and the directory it was given, its input, its environment; and
// talks on its own standard output, as dosbox does.
TEST(HostEveryday, CommandProcessorRunsADosGameUnderDosboxOnlyWithADisplay) {
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    write_file("Game.Com", "\xCD\x20");
    shell("mkdir bin home runtime state && mkdir -p sound/pulse && : > sound/pulse/native");
    write_file("bin/dosbox",
               "#!/bin/bash\n"
               "printf '%s\\n' \"$@\" > " +
                   here +
                   "/dosbox-arguments\n"
                   "cat \"$2\" > " +
                   here +
                   "/dosbox-settings\n"
                   "ls \"${4#mount c }\" > " +
                   here +
                   "/dosbox-drive-c\n"
                   "readlink /proc/self/fd/0 > " +
                   here +
                   "/dosbox-input\n"
                   "echo \"$SDL_VIDEODRIVER $SDL_AUDIODRIVER\" > " +
                   here +
                   "/dosbox-sdl\n"
                   "echo 'DOSBox console chatter'\n");
    chmod("bin/dosbox", 0755);
    const std::string common = "PATH=" + here + "/bin:/usr/bin:/bin HOME=" + here + "/home XDG_STATE_HOME=" + here +
                               "/state PULSE_SERVER= XDG_RUNTIME_DIR=" + here + "/runtime ";
    Result none = shell(common + command + " /C GAME");
    EXPECT_EQ(none.exit_code, 126);
    EXPECT_NE(none.errors.find("no graphical session"), std::string::npos) << none.errors;
    EXPECT_EQ(none.output, "");
    EXPECT_FALSE(file_exists("dosbox-arguments"));
    const std::string log = here + "/state/qtv/dosbox.log";
    bool alsa_playback = shell("ls /dev/snd 2>/dev/null | grep -q '^pcmC.*p$'").exit_code == 0;
    for (const char* display : {"DISPLAY=:7 ", "WAYLAND_DISPLAY=wayland-0 "}) {
        SCOPED_TRACE(display);
        Result with = shell(common + display + command + " /C game");
        EXPECT_EQ(with.exit_code, 0);
        EXPECT_EQ(with.output, "") << "dosbox's output reached standard output";
        EXPECT_EQ(with.errors, "qtv-command: Game.Com runs in the DOSBox window; DOSBox's output is in " + log + "\n");
        EXPECT_EQ(read_file(log), "DOSBox console chatter\n");
        std::string arguments = read_file("dosbox-arguments");
        EXPECT_EQ(arguments.substr(0, 20), "-conf\n/proc/self/fd/") << arguments;
        EXPECT_NE(arguments.find("\n-c\nmount c /proc/self/fd/"), std::string::npos) << arguments;
        EXPECT_EQ(arguments.substr(arguments.find("\n-c\nc:\n")), "\n-c\nc:\n-c\nGame.Com\n-c\nexit\n");
        EXPECT_NE(read_file("dosbox-drive-c").find("Game.Com\n"), std::string::npos) << "C: is not the game's";
        EXPECT_EQ(read_file("dosbox-input"), "/dev/null\n") << "DOSBox could take the terminal's keys";
        std::string settings = read_file("dosbox-settings");
        EXPECT_NE(settings.find("mapperfile=" + here + "/state/qtv/"), std::string::npos) << settings;
        // No sound server here, and no ALSA device where the machine has none: DOSBox is told not to look.
        std::string video = display[0] == 'D' ? "x11" : "wayland";
        if (!alsa_playback) {
            EXPECT_NE(settings.find("nosound=true"), std::string::npos) << settings;
        }
        EXPECT_EQ(read_file("dosbox-sdl"), video + (alsa_playback ? " \n" : " dummy\n"));
    }
    EXPECT_EQ(shell("ls -A home").output, "") << "something was written into the home directory";
    // Where a sound server listens, the game has its sound.
    Result sound = shell("PATH=" + here + "/bin:/usr/bin:/bin XDG_STATE_HOME=" + here +
                         "/state XDG_RUNTIME_DIR=" + here + "/sound DISPLAY=:7 " + command + " /C game");
    EXPECT_EQ(sound.exit_code, 0) << sound.errors;
    EXPECT_EQ(read_file("dosbox-settings").find("nosound"), std::string::npos);
    EXPECT_EQ(read_file("dosbox-sdl"), "x11 \n");
}

// A batch file is called, so that DOSBox's own start-up goes on to its exit.
TEST(HostEveryday, CommandProcessorCallsABatchFile) {
    TemporaryDirectory directory;
    const std::string& here = directory.path();
    write_file("KLEP1.BAT", "@echo off\r\n");
    shell("mkdir bin state");
    write_file("bin/dosbox", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + here + "/dosbox-arguments\n");
    chmod("bin/dosbox", 0755);
    Result r = shell("PATH=" + here + "/bin:/usr/bin:/bin XDG_STATE_HOME=" + here + "/state DISPLAY=:7 " + command +
                     " /C KLEP1");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    std::string arguments = read_file("dosbox-arguments");
    EXPECT_EQ(arguments.substr(arguments.find("\n-c\nc:\n")), "\n-c\nc:\n-c\ncall KLEP1.BAT\n-c\nexit\n");
}

}  // namespace

namespace {

// Closed standard streams: opened on /dev/null before anything else, so a
// closed input is an input that has ended (a Ctrl-Break at the title) and
// not the signals' wake pipe, waited on for ever.
TEST(HostEveryday, ClosedStandardStreamsEndTheRunAsAnEndedInput) {
    const std::string marked = "ABC\r\n 1 \r\n 252 \r\n" + std::string(111, '\x1A');  // as a break there leaves it
    // As root also as nobody, where setpriv can run.
    std::vector<std::string> runners{""};
    if (getuid() == 0 && std::system("setpriv --version >/dev/null 2>&1") == 0)
        runners.push_back("setpriv --reuid=65534 --regid=65534 --clear-groups -- ");
    else if (getuid() == 0) std::printf("setpriv cannot run: the runs as nobody are left out\n");
    for (const std::string& as : runners) {
        for (const char* closed : {"<&-", ">&- </dev/null", "2>&- </dev/null", "<&- >&- 2>&-"}) {
            SCOPED_TRACE(std::string(closed) + (as.empty() ? "" : ", as nobody"));
            TemporaryDirectory directory;
            write_game();
            write_script("game", "touch ran\n");
            if (!as.empty()) {
                chmod(directory.path().c_str(), 0777);
                for (const char* name : {"QTV.DAT", "QTV.SCR"}) chmod(name, 0666);
            }
            Result r = shell("COMSPEC=./game timeout 10 " + as + qtv + " " + closed + "; echo \"exit $?\" >result");
            EXPECT_EQ(read_file("result"), "exit 0\n");
            EXPECT_EQ(read_file("QTV.DAT"), marked);
            EXPECT_FALSE(file_exists("ran")) << "the break came at the title";
            EXPECT_FALSE(file_exists("QTV.$$$"));
        }
    }
}

}  // namespace
