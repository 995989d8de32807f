// Tests of the qtv program: its settings and the command processor.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "memory_need.h"
#include "shell_command.h"
#include "virtual_pc_fixture.h"

namespace {

using Result = ShellResult;

// Standard error joins the output, as a terminal shows both.
Result shell_joined(const std::string& command) { return shell("{ " + command + "; } 2>&1"); }

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string command = std::string(QTV_BINARY_DIR) + "/host/qtv-command";

struct BadSetting {
    std::string assignment;
    std::string named;
};

class Settings : public ::testing::TestWithParam<BadSetting> {};

const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                                  "D\x07o\x07n\x07"
                                  "e\x07!\x07";

TEST_P(Settings, ThatCannotBeReadStopWithExitCode2BeforeAnyFileIsTouched) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);
    write_file("QTV.SCR", closing_image);
    write_file("keys", "x");
    Result r = shell_joined(GetParam().assignment + " COMSPEC=/bin/true " + qtv + " < keys");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find(GetParam().named), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Done!"), std::string::npos);
    EXPECT_EQ(read_file("QTV.DAT"), game_state);
    EXPECT_EQ(read_file("QTV.SCR"), closing_image);
    EXPECT_FALSE(file_exists("QTV.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, Settings,
    ::testing::Values(
        BadSetting{"QTV_MODEL=XYZ", "QTV_MODEL"}, BadSetting{"QTV_MODEL=100", "QTV_MODEL"},
        BadSetting{"QTV_MODEL=0x10", "QTV_MODEL"}, BadSetting{"QTV_MODEL=0F8", "QTV_MODEL"},
        BadSetting{"QTV_MEMORY_KB=641", "QTV_MEMORY_KB"}, BadSetting{"QTV_MEMORY_KB=-1", "QTV_MEMORY_KB"},
        BadSetting{"QTV_NUMLOCK=yes", "QTV_NUMLOCK"}, BadSetting{"QTV_DISPLAY=hgc2", "QTV_DISPLAY"},
        BadSetting{"QTV_DOS_VERSION=1.25", "QTV_DOS_VERSION"}, BadSetting{"QTV_DOS_VERSION=3.300", "QTV_DOS_VERSION"},
        BadSetting{"QTV_DOS_VERSION=five", "QTV_DOS_VERSION"}, BadSetting{"QTV_DOS_VERSION=", "QTV_DOS_VERSION"},
        BadSetting{"QTV_DOS_VERSION=' 3'", "QTV_DOS_VERSION"}, BadSetting{"QTV_DOS_VERSION=3.+5", "QTV_DOS_VERSION"},
        BadSetting{"QTV_MEMORY_KB=+640", "QTV_MEMORY_KB"}, BadSetting{"QTV_DOS_VERSION=10", "QTV_DOS_VERSION"},
        BadSetting{"QTV_DOS_VERSION=10.0", "QTV_DOS_VERSION"}, BadSetting{"QTV_DOS_VERSION=1.99", "QTV_DOS_VERSION"},
        BadSetting{"QTV_MODEL=1FF", "QTV_MODEL"}));

struct GoodSetting {
    std::string name;
    std::string assignment;
    std::string model_line;  // QTV.DAT's third line after the run; "" when the run ends at once
    bool in_place = false;   // QTV.DAT rewritten in its own file, not replaced by a new one
};

class ReadableSettings : public ::testing::TestWithParam<GoodSetting> {};

TEST_P(ReadableSettings, ReachTheMachine) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);
    write_file("QTV.SCR", closing_image);
    write_file("keys", "x");
    // Held open, so that a replaced QTV.DAT's number cannot come back to a new one.
    int original = open("QTV.DAT", O_RDONLY);
    Result r = shell_joined(GetParam().assignment + " COMSPEC=/bin/true " + qtv + " < keys");
    struct stat was {
    }, is{};
    EXPECT_TRUE(fstat(original, &was) == 0 && stat("QTV.DAT", &is) == 0);
    close(original);
    EXPECT_EQ(r.exit_code, 0);
    if (GetParam().model_line.empty()) {
        EXPECT_EQ(read_file("QTV.DAT"), game_state);  // too little memory: nothing done
        EXPECT_EQ(r.output.find("Done!"), std::string::npos);
    } else {
        EXPECT_EQ(read_file("QTV.DAT").substr(10, GetParam().model_line.size()), GetParam().model_line);
        EXPECT_EQ(r.output.substr(0, 5), "Done!");
        EXPECT_EQ(was.st_ino == is.st_ino, GetParam().in_place);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadableSettings,
    ::testing::Values(
        GoodSetting{"ModelF8", "QTV_MODEL=F8", " 248 \r\n"}, GoodSetting{"ModelLowerCase", "QTV_MODEL=fe", " 254 \r\n"},
        GoodSetting{"Defaults", "", " 252 \r\n"},
        GoodSetting{"MemoryAtTheNeed", "QTV_MEMORY_KB=" + std::to_string(needed_kb), ""},
        GoodSetting{"MemoryAboveTheNeed", "QTV_MEMORY_KB=" + std::to_string(needed_kb + 1), " 252 \r\n"},
        GoodSetting{"NumLockOff", "QTV_NUMLOCK=off", " 252 \r\n"},
        GoodSetting{"AcceptedDisplay", "QTV_DISPLAY=ega+hercules", " 252 \r\n"},
        GoodSetting{"Dos2", "QTV_DOS_VERSION=2.11", " 252 \r\n", true},
        GoodSetting{"Dos3", "QTV_DOS_VERSION=3.30", " 252 \r\n"}, GoodSetting{"Dos5", "QTV_DOS_VERSION=5", " 252 \r\n"},
        // The upper bounds, and DOS 2.0 the lower one.
        GoodSetting{"MemoryAt640", "QTV_MEMORY_KB=640", " 252 \r\n"},
        GoodSetting{"DosAt999", "QTV_DOS_VERSION=9.99", " 252 \r\n"},
        GoodSetting{"DosAt20", "QTV_DOS_VERSION=2.0", " 252 \r\n", true},
        GoodSetting{"ModelFF", "QTV_MODEL=FF", " 255 \r\n"}, GoodSetting{"Model00", "QTV_MODEL=00", " 0 \r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(HostProgram, WritesTheFinalPageAsTwentyFiveLinesWhenOutputIsNotATerminal) {
    TemporaryDirectory directory;
    Result r = shell_joined("{ " + qtv + " < /dev/null 2>errors; }");  // no QTV.DAT: the missing-file screen
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "\n   A file necessary to run the program is missing.\n   Please reinstall the software.\n" +
                            std::string(22, '\n'));
    EXPECT_EQ(read_file("errors"), "qtv: QTV.DAT: file not found (DOS error 02h, code 3) in " + directory.path() +
                                       "; qtv runs in the game's directory: start it there, or name it: qtv DIR\n");
}

TEST(HostProgram, RunsTheGameThroughTheOwnCommandProcessorFromPipedKeys) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    write_file("QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 10, 0} +
                              "D\x07o\x07n\x07"
                              "e\x07!\x07");
    write_file("klep1", "#!/bin/sh\necho \"$*\" > ran.txt\ncp QTV.DAT during.txt\n");
    shell_joined("chmod +x klep1");
    // Another variable whose name ends in COMSPEC is not COMSPEC.
    for (const char* others : {"", "OLDCOMSPEC= ", "OLDCOMSPEC=/bin/false "}) {
        SCOPED_TRACE(others);
        std::remove("ran.txt");
        write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        Result r = shell_joined(std::string("echo x | env -u COMSPEC ") + others + qtv);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(read_file("ran.txt"), "\n");  // found without regard to case, no arguments of its own
        EXPECT_EQ(read_file("during.txt").substr(5, 3), " 1 ");
        EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
        EXPECT_EQ(r.output.substr(0, 5), "Done!");  // the rest of the row is what the game left
    }
}

TEST(CommandProcessor, RunsTheNamedProgramWithoutRegardToCaseAndEndsWithItsEnd) {
    TemporaryDirectory directory;
    write_file("Klep1", "#!/bin/sh\necho running\nexit 3\n");
    shell_joined("chmod +x Klep1");
    Result r = shell_joined(command + " /C KLEP1");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "running\n");
}

TEST(CommandProcessor, PrefersTheExactSpellingWhereSeveralMatch) {
    TemporaryDirectory directory;
    write_file("KLEP1", "#!/bin/sh\necho exact\n");
    write_file("klep1", "#!/bin/sh\necho other\n");
    shell_joined("chmod +x KLEP1 klep1");
    EXPECT_EQ(shell_joined(command + " /c KLEP1").output, "exact\n");
}

// --help as the manual page says it, on standard output, whatever the directory holds.
TEST(CommandProcessor, HelpGoesToStandardOutputAndRunsNothing) {
    TemporaryDirectory directory;
    write_file("KLEP1", "#!/bin/sh\ntouch ran\n");
    shell("chmod +x KLEP1");
    for (const char* option : {"--help", "-h"}) {
        Result r = shell(command + " " + option);
        EXPECT_EQ(r.exit_code, 0) << option;
        EXPECT_EQ(r.errors, "") << option;
        EXPECT_EQ(r.output.rfind("usage: qtv-command /C NAME\n", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("\nExit codes:\n"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(file_exists("ran"));
}

TEST(CommandProcessor, GivesUsageForAnyOtherTailAndAMessageForAMissingProgram) {
    TemporaryDirectory directory;
    for (const std::string tail : {"", "KLEP1", "/K KLEP1", "/C", "/C ../KLEP1", "/C A B"}) {
        Result r = shell_joined(command + " " + tail);
        EXPECT_EQ(r.exit_code, 2) << tail;
        EXPECT_NE(r.output.find("usage: qtv-command /C NAME"), std::string::npos) << tail << ": " << r.output;
    }
    Result missing = shell_joined(command + " /C NOGAME");
    EXPECT_EQ(missing.exit_code, 127);
    EXPECT_NE(missing.output.find("qtv-command: NOGAME is missing: no NOGAME.COM, NOGAME.EXE, NOGAME.BAT or program"),
              std::string::npos)
        << missing.output;
}

}  // namespace
