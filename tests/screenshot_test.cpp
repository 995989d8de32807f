// QTV_SCREENSHOT: qtv's last page as a picture, in a piped run and in a
// terminal, and the values it refuses before any file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "host/screenshot.h"
#include "screen_tools.h"
#include "terminal_pty.h"
#include "virtual_pc_fixture.h"

namespace {

using namespace screen_tools;

const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";
constexpr int wait_ms = 10000;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override { write_file("QTV.DAT", game_state); }
    void make_closing_screen() {
        write_file("closing.txt", "╔══════╗\n║ Bye! ║\n╚══════╝\n");
        ASSERT_EQ(shell("'" + qtv_screen + "' make closing.txt QTV.SCR --attr 1F").exit_code, 0);
    }
    // A piped run with one key; the page it prints goes to page.txt.
    Result run(const std::string& settings) {
        write_file("key", "x");
        return shell(settings + " COMSPEC=/bin/true '" + qtv + "' < key > page.txt");
    }
    TemporaryDirectory directory;
};

TEST_F(Screenshot, OfAPipedRunIsThePictureOfThePageItPrinted) {
    // No QTV.SCR: the run ends on the missing-file screen, all in 07h, so colour and all must agree.
    Result r = run("QTV_SCREENSHOT=shot.png");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_NE(read_file("page.txt").find("A file necessary to run the program is missing."), std::string::npos);
    ASSERT_EQ(shell("'" + qtv_screen + "' png - printed.png < page.txt").exit_code, 0);
    Png shot, printed;
    ASSERT_TRUE(shot.read("shot.png"));
    ASSERT_TRUE(printed.read("printed.png"));
    EXPECT_EQ(shot.width, 720u);
    EXPECT_EQ(shot.rgb, printed.rgb);
}

TEST_F(Screenshot, OfAColouredPageHasTheGlyphsOfThePrintedOneInItsColours) {
    make_closing_screen();
    ASSERT_EQ(run("QTV_SCREENSHOT=shot.png").exit_code, 0);
    ASSERT_EQ(shell("'" + qtv_screen + "' png - printed.png < page.txt").exit_code, 0);
    Png shot, printed;
    ASSERT_TRUE(shot.read("shot.png"));
    ASSERT_TRUE(printed.read("printed.png"));
    // The printed text has no colours: bright white on blue there is light grey on black here.
    const Rgb bright_white{0xFF, 0xFF, 0xFF}, blue{0x00, 0x00, 0xAA}, light_grey{0xAA, 0xAA, 0xAA};
    size_t ink = 0;
    for (unsigned y = 0; y < shot.height; ++y)
        for (unsigned x = 0; x < shot.width; ++x) {
            Rgb s = shot.at(x, y);
            ASSERT_TRUE(s == bright_white || s == blue) << x << "," << y;
            ASSERT_EQ(s == bright_white, printed.at(x, y) == light_grey) << x << "," << y;
            ink += s == bright_white;
        }
    EXPECT_GT(ink, 200u);
}

TEST_F(Screenshot, InATerminalIsThePageOfThePipedRun) {
    make_closing_screen();
    ASSERT_EQ(run("QTV_SCREENSHOT=piped.png").exit_code, 0);
    write_file("QTV.DAT", game_state);
    pty_run::Session session;
    ASSERT_TRUE(session.start(
        directory.path(), {qtv},
        {"QTV_SCREENSHOT=" + directory.path() + "/terminal.png", "COMSPEC=/bin/true", "TERM=xterm-256color"}, 25, 80));
    ASSERT_TRUE(session.read_until("Press any key", wait_ms));
    session.send("x");
    ASSERT_TRUE(session.wait_exit(wait_ms));
    EXPECT_EQ(session.exit_code(), 0) << session.output;
    ASSERT_TRUE(file_exists("terminal.png"));
    EXPECT_EQ(read_file("terminal.png"), read_file("piped.png"));
}

TEST_F(Screenshot, IsNotMadeWhenTheTerminalIsRefusedBeforeTheRun) {
    pty_run::Session session;
    ASSERT_TRUE(session.start(directory.path(), {qtv}, {"QTV_SCREENSHOT=shot.png", "TERM=xterm-256color"}, 20, 60));
    ASSERT_TRUE(session.wait_exit(wait_ms));
    EXPECT_EQ(session.exit_code(), 2) << session.output;
    EXPECT_FALSE(file_exists("shot.png"));
    EXPECT_EQ(read_file("QTV.DAT"), game_state);
}

TEST_F(Screenshot, OfAMonochromePageUsesTheMonochromeLook) {
    // An MDA alone: the refusal is printed in mode 7, normal text on black.
    Result r = run("QTV_DISPLAY=mda QTV_SCREENSHOT=shot.png");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_EQ(shell("'" + qtv_screen + "' png - printed.png < page.txt").exit_code, 0);
    EXPECT_EQ(read_file("shot.png"), read_file("printed.png"));
}

TEST_F(Screenshot, NeverTakesThePlaceOfAFileTheGameMadeMeanwhile) {
    write_file("game.sh", "#!/bin/sh\necho the game\\'s picture > shot.png\n");
    chmod("game.sh", 0755);
    write_file("key", "x");
    Result r = shell("QTV_SCREENSHOT=shot.png COMSPEC=\"$PWD/game.sh\" '" + qtv + "' < key > page.txt");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.errors.find("qtv: QTV_SCREENSHOT: cannot write shot.png: File exists"), std::string::npos) << r.errors;
    EXPECT_EQ(read_file("shot.png"), "the game's picture\n");
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().rfind(".qtv-screen-", 0), 0u) << entry.path();
}

// The game swaps the picture's directory for a link that leads out: the
// picture still goes into the directory checked before the run.
TEST_F(Screenshot, GoesIntoTheDirectoryCheckedNotWhereItsNameLeadsLater) {
    std::string outside = directory.path() + "-outside";
    std::filesystem::create_directory(outside);
    std::filesystem::create_directory("sub");
    write_file("game.sh", "#!/bin/sh\nmv sub checked && ln -s '" + outside + "' sub\n");
    chmod("game.sh", 0755);
    write_file("key", "x");
    Result r = shell("QTV_SCREENSHOT=sub/shot.png COMSPEC=\"$PWD/game.sh\" '" + qtv + "' < key > page.txt");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(std::filesystem::is_empty(outside)) << "the picture went where the link leads";
    Png png;
    EXPECT_TRUE(png.read("checked/shot.png"));
    std::filesystem::remove_all(outside);
}

TEST_F(Screenshot, OutsideTheGameDirectoryReplacesAnOldPicture) {
    std::string pictures = directory.path() + "-pictures";
    std::filesystem::create_directory(pictures);
    write_file(pictures + "/old.png", "an old picture");
    Result r = run("QTV_SCREENSHOT='" + pictures + "/old.png'");
    Png png;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(png.read(pictures + "/old.png"));
    std::filesystem::remove_all(pictures);
}

TEST(ScreenshotPicture, InMode7ShowsTheMonochromeAttributes) {
    TemporaryDirectory directory;
    virtual_pc::MachineConfig config;
    config.display = "mda";
    auto m = std::make_unique<virtual_pc::Machine>(config);
    ASSERT_EQ(state_of(*m).video.mode, mono_text_mode);
    // Full blocks, normal and bright; an underlined space (blue on a colour screen); a space in reverse video; a hidden
    // block.
    const uint8_t attributes[] = {0x07, 0x0F, 0x01, 0x70, 0x00};
    for (int column = 0; column < 5; ++column) {
        state_of(*m).write(0xB000, uint16_t(column * 2), column == 2 || column == 3 ? ' ' : 0xDB);
        state_of(*m).write(0xB000, uint16_t(column * 2 + 1), attributes[column]);
    }
    setenv("QTV_SCREENSHOT", "mono.png", 1);
    std::optional<::Screenshot> screenshot;
    std::string message;
    ASSERT_TRUE(screenshot_from_environment(screenshot, message)) << message;
    unsetenv("QTV_SCREENSHOT");
    ASSERT_TRUE(write_screenshot(*screenshot, *m, message)) << message;
    Png png;
    ASSERT_TRUE(png.read("mono.png"));
    const Rgb black{0, 0, 0}, light_grey{0xAA, 0xAA, 0xAA}, white{0xFF, 0xFF, 0xFF};
    EXPECT_EQ(png.at(0 * 9 + 4, 8), light_grey);
    EXPECT_EQ(png.at(1 * 9 + 4, 8), white);
    EXPECT_EQ(png.at(2 * 9 + 4, 8), black);
    EXPECT_EQ(png.at(2 * 9 + 8, 14), light_grey);  // the underline, across the ninth column too
    EXPECT_EQ(png.at(3 * 9 + 4, 8), light_grey);   // a space in reverse video
    EXPECT_EQ(png.at(4 * 9 + 4, 8), black);        // hidden
    EXPECT_EQ(png.at(5 * 9 + 4, 8), black);
}

struct BadValue {
    const char* name;
    std::string value;
    std::string reason;
};

class BadScreenshots : public Screenshot, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadScreenshots, StopWithExitCode2BeforeAnyFileIsTouched) {
    write_file("old.png", "the game's own picture");
    symlink("QTV.DAT", "link.png");
    mkdir("folder.png", 0755);
    Result r = run("QTV_SCREENSHOT='" + GetParam().value + "'");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.errors.find("qtv: QTV_SCREENSHOT=" + GetParam().value + ": " + GetParam().reason), std::string::npos)
        << r.errors;
    EXPECT_EQ(read_file("page.txt"), "");
    EXPECT_EQ(read_file("QTV.DAT"), game_state);
    EXPECT_FALSE(file_exists("QTV.SCR"));  // a run would have made it
    EXPECT_EQ(read_file("old.png"), "the game's own picture");
}

INSTANTIATE_TEST_SUITE_P(Values, BadScreenshots,
                         ::testing::Values(BadValue{"Empty", "", "the picture's name must end in .png"},
                                           BadValue{"AGameFile", "QTV.DAT", "the picture's name must end in .png"},
                                           BadValue{"OnlyTheExtension", ".png", "the picture's name must end in .png"},
                                           BadValue{"AnOldFileInTheGameDirectory", "old.png",
                                                    "a file of that name is in the game directory"},
                                           BadValue{"ALink", "link.png", "a symbolic link is in its place"},
                                           BadValue{"ADirectory", "folder.png",
                                                    "something other than a file is in its place"},
                                           BadValue{"NoDirectory", "absent/shot.png", "no directory absent"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
