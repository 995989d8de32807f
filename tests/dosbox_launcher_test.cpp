// QTV.COM on DOSBox: start-up and exit, the failure screens, the game run
// through the command processor, the launch-state file and Num Lock.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc_addresses.h"
#include "tests/dosbox_harness.h"

namespace {

constexpr uint8_t normal_termination = 0;
const std::string missing_file_line = "   A file necessary to run the program is missing.";
const std::string refused_line = "   An EGA or VGA graphics card is required to run";

// QTV.DAT: three CR LF lines padded with 1Ah to 128 bytes.
std::string launch_state(const std::string& first, int flag, int model) {
    std::string text = first + "\r\n " + std::to_string(flag) + " \r\n " + std::to_string(model) + " \r\n";
    return text + std::string(128 - text.size() % 128, '\x1A');
}

std::string line_of(const std::string& text, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

// A full closing screen: "Closing row NN" on every row, bright white on blue.
std::string closing_screen() {
    std::string image("\xFD\x00\xB8\x00\x00\xA0\x0F", 7);  // signature, B800h, offset 0, 4,000 bytes
    for (int row = 0; row < 25; ++row) {
        std::string text = "Closing row " + std::to_string(row);
        text.resize(80, ' ');
        for (char c : text) image += std::string{c, '\x1F'};
    }
    return image;
}

// The 4,000 bytes of the text page that closing_screen() fills.
std::vector<uint8_t> closing_page() {
    std::string image = closing_screen();
    return {image.begin() + 7, image.end()};
}

// DOSBox 0.74 ignores the DOS read-only attribute (INT 21h 4301h and ATTRIB
// change nothing), so the host file is made immutable too: DOSBox then
// refuses its delete as DOS refuses a read-only file's. Cleared on the way out.
struct ImmutableFile {
    std::filesystem::path path;
    bool set = false;
    explicit ImmutableFile(std::filesystem::path file) : path(std::move(file)) { set = change(true); }
    ~ImmutableFile() {
        if (set) change(false);
    }
    bool change(bool on) {
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
};

// A game directory with the launcher and its tools, the files, and the commands.
struct LauncherRun : dosbox::Run {
    explicit LauncherRun(const char* machine) : Run(machine) {
        for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM", "RECORD.COM"}) put_program(program);
    }
    dosbox::Recording run_launcher() {
        std::string message;
        EXPECT_TRUE(execute(message)) << message;
        auto found = recordings();
        EXPECT_EQ(found.size(), 1u) << "RECORD.COM left no recording";
        return found.empty() ? dosbox::Recording{} : found.front();
    }
};

class DosboxMachine : public testing::TestWithParam<const char*> {};

TEST_P(DosboxMachine, LauncherStartsAndEndsWithExitCodeZero) {
    LauncherRun run(GetParam());
    run.commands = {"RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    EXPECT_FALSE(after.exec_failed);
    EXPECT_EQ(after.termination_type, normal_termination);
    EXPECT_EQ(after.exit_code, 0);
    if (std::string(GetParam()) == "hercules") {
        EXPECT_EQ(after.video_mode, 7);
    } else {
        EXPECT_EQ(after.video_mode, 3) << "80 x 25 colour text";
        EXPECT_EQ(after.columns, 80);
    }
}

TEST_P(DosboxMachine, ArgumentsOnTheCommandLineChangeNothing) {
    LauncherRun run(GetParam());
    // The closing screen goes to B800h, which DOSBox's Hercules card does not map.
    const bool hercules = std::string(GetParam()) == "hercules";
    run.put_file("QTV.DAT", launch_state("Player One", 0, 0));
    run.put_file("QTV.SCR", closing_screen());
    run.commands = {"PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM /? X Y", "PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    std::string message;
    ASSERT_TRUE(run.execute(message)) << message;
    auto found = run.recordings();
    ASSERT_EQ(found.size(), 2u);
    const std::vector<uint8_t> screen = closing_page();
    for (int i : {0, 1}) {
        SCOPED_TRACE(i == 0 ? "with arguments" : "without");
        EXPECT_FALSE(found[i].exec_failed);
        EXPECT_EQ(found[i].exit_code, 0);
        if (!hercules) {
            EXPECT_EQ(found[i].colour_page, screen) << "the closing screen from QTV.SCR";
        }
        EXPECT_EQ(found[i].cursor_row, 23);
        EXPECT_EQ(found[i].cursor_column, 1);
    }
    auto views = run.game_views();
    ASSERT_EQ(views.size(), 2u) << "the game runs each time";
    for (const dosbox::GameView& game : views) EXPECT_EQ(line_of(game.dat, 1), " 1 ");
    std::string dat = run.read_file("QTV.DAT");
    EXPECT_EQ(line_of(dat, 0), "Player One");
    EXPECT_EQ(line_of(dat, 1), " 0 ");
    EXPECT_EQ(line_of(dat, 2), " " + std::to_string(found[1].model) + " ");
    EXPECT_EQ(dat.size() % 128, 0u);
    EXPECT_FALSE(run.has_file("QTV.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Machines, DosboxMachine, testing::Values("vgaonly", "ega", "hercules"));

class DosboxColour : public testing::TestWithParam<const char*> {};

TEST_P(DosboxColour, MissingLaunchStateFileEndsOnTheMissingFileScreenWithNumLockOff) {
    LauncherRun run(GetParam());
    run.commands = {"PREPARE N+ K1C0D", "RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    EXPECT_EQ(after.exit_code, 0);
    EXPECT_EQ(trimmed(after.row_text(1)), missing_file_line);
    EXPECT_EQ(trimmed(after.row_text(2)), "   Please reinstall the software.");
    EXPECT_FALSE(run.has_file("KLEP1.OUT")) << "the game must not run";
    EXPECT_EQ(after.shift_state & shift_numlock, 0) << "the failure comes before the restoration";
    EXPECT_FALSE(run.has_file("QTV.DAT"));
}

TEST_P(DosboxColour, GameRunsThroughTheCommandProcessorWithTheFileMarkedAndNumLockOff) {
    LauncherRun run(GetParam());
    run.put_file("QTV.DAT", launch_state("Player One", 0, 0));
    run.put_file("QTV.SCR", closing_screen());
    // First the stand-in through the command processor alone, under the same parent, for the memory figure.
    run.commands = {"RECORD ALONE.OUT Z:\\COMMAND.COM /C KLEP1", "PREPARE N+ K1C0D", "RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    auto alone_run = run.recordings("ALONE.OUT");
    ASSERT_EQ(alone_run.size(), 1u);
    EXPECT_FALSE(alone_run.front().exec_failed) << "the command processor alone did not start";

    auto views = run.game_views();
    ASSERT_EQ(views.size(), 2u) << "the stand-in game ran " << views.size() << " times";
    const dosbox::GameView& game = views[1];
    ASSERT_TRUE(game.dat_found);
    EXPECT_EQ(line_of(game.dat, 0), "Player One");
    EXPECT_EQ(line_of(game.dat, 1), " 1 ");
    EXPECT_EQ(line_of(game.dat, 2), " " + std::to_string(after.model) + " ") << "the ROM model byte";
    EXPECT_EQ(game.dat.size() % 128, 0u);
    EXPECT_EQ(game.shift_state & shift_numlock, 0) << "Num Lock off while the game runs";

    std::string dat = run.read_file("QTV.DAT");
    EXPECT_EQ(line_of(dat, 0), "Player One");
    EXPECT_EQ(line_of(dat, 1), " 0 ");
    EXPECT_EQ(line_of(dat, 2), " " + std::to_string(after.model) + " ");
    EXPECT_NE(after.shift_state & shift_numlock, 0) << "Num Lock on again after the game";
    EXPECT_EQ(after.exit_code, 0);
    EXPECT_FALSE(run.has_file("QTV.$$$"));

    // A launcher that keeps its whole block leaves the game next to nothing;
    // it cannot keep less than its own image and PSP.
    long alone = long(views[0].largest_block) * 16, launched = long(game.largest_block) * 16;
    long kept = alone - launched;
    EXPECT_LE(kept, 34L * 1024) << alone << " bytes free alone, " << launched << " through the launcher";
    EXPECT_GE(kept, long(std::filesystem::file_size(dosbox::dos_program("QTV.COM"))) + 256);
}

TEST_P(DosboxColour, NormalRunEndsOnTheClosingScreenWithTheCursorAtRow23Column1) {
    LauncherRun run(GetParam());
    run.put_file("QTV.DAT", launch_state("Player One", 0, 0));
    run.put_file("QTV.SCR", closing_screen());
    run.commands = {"PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    for (int row : {0, 12, 24}) EXPECT_EQ(trimmed(after.row_text(row)), "Closing row " + std::to_string(row));
    EXPECT_EQ(after.colour_page[1], 0x1F);
    EXPECT_EQ(after.colour_page[3999], 0x1F);
    EXPECT_EQ(after.cursor_row, 23);
    EXPECT_EQ(after.cursor_column, 1);
    EXPECT_LT(after.cursor_start, 0x20) << "the cursor is visible";
    EXPECT_EQ(after.exit_code, 0);
    EXPECT_FALSE(run.has_file("QTV.$$$"));
}

TEST_P(DosboxColour, NumLockOffAtStartStaysOffForTheGameAndAfter) {
    LauncherRun run(GetParam());
    run.put_file("QTV.DAT", launch_state("x", 0, 0));
    run.put_file("QTV.SCR", closing_screen());
    run.commands = {"PREPARE N- K1C0D", "RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    auto views = run.game_views();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front().shift_state & shift_numlock, 0);
    EXPECT_EQ(after.shift_state & shift_numlock, 0);
    EXPECT_FALSE(run.has_file("QTV.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Machines, DosboxColour, testing::Values("vgaonly", "ega"));

TEST(Dosbox, ReadOnlyLaunchStateFileGivesTheMissingFileScreenAndStaysAsItWas) {
    LauncherRun run("vgaonly");
    const std::string before = launch_state("Player One", 0, 0);
    run.put_file("QTV.DAT", before);
    run.put_file("QTV.SCR", closing_screen());
    ImmutableFile read_only(run.dir / "GAME" / "QTV.DAT");
    if (!read_only.set) GTEST_SKIP() << "this file system or user cannot make a file immutable";
    run.commands = {"PREPARE RQTV.DAT K1C0D", "RECORD RECORD.OUT QTV.COM"};
    dosbox::Recording after = run.run_launcher();
    EXPECT_EQ(trimmed(after.row_text(1)), missing_file_line);
    EXPECT_EQ(trimmed(after.row_text(2)), "   Please reinstall the software.");
    EXPECT_FALSE(run.has_file("KLEP1.OUT")) << "the game must not run";
    EXPECT_EQ(run.read_file("QTV.DAT"), before);
    EXPECT_FALSE(run.has_file("QTV.$$$")) << "the refused rewrite leaves no temporary file";
    EXPECT_EQ(after.exit_code, 0);
}

// With COMSPEC naming the stand-in itself, it sees the tail the launcher built.
TEST(Dosbox, CommandProcessorIsGivenSlashCAndTheGameName) {
    LauncherRun run("vgaonly");
    run.put_file("QTV.DAT", launch_state("x", 0, 0));
    run.commands = {"SET COMSPEC=C:\\KLEP1.COM", "PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    run.run_launcher();
    auto views = run.game_views();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views.front().tail_length, 8u);
    EXPECT_EQ(views.front().tail, "/C KLEP1");
    EXPECT_EQ(views.front().tail_terminator, '\r');
    bool comspec_seen = false;
    for (const std::string& entry : views.front().environment) comspec_seen |= entry == "COMSPEC=C:\\KLEP1.COM";
    EXPECT_TRUE(comspec_seen) << "the game gets a copy of the launcher's environment";
}

// DOSBox's Hercules machine keeps the EGA information byte 0040:0087 at 60h
// and points INT 43h into C000h, which read as an EGA BIOS; a Hercules-only
// PC has 0 there and its vector 43h in the system ROM.
TEST(Dosbox, HerculesAloneGetsTheDisplayRefusedScreenAndNothingElse) {
    LauncherRun run("hercules");
    std::string before = launch_state("x", 0, 0);
    run.put_file("QTV.DAT", before);
    run.commands = {"PREPARE N+ K1C0D P0040:0087=00 P0000:010E=00 P0000:010F=F0",
                    "RECORD RECORD.OUT QTV.COM"};  // the key, should it get past
    dosbox::Recording after = run.run_launcher();
    std::string row;
    for (int column = 0; column < 80; ++column) row += char(after.mono_page.at(size_t(160 + column * 2)));
    EXPECT_EQ(trimmed(row), refused_line);
    EXPECT_EQ(run.read_file("QTV.DAT"), before);
    EXPECT_NE(after.shift_state & shift_numlock, 0) << "Num Lock untouched";
    EXPECT_FALSE(run.has_file("KLEP1.OUT"));
    EXPECT_EQ(after.exit_code, 0);
}

}  // namespace
