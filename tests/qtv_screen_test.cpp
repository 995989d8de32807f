// qtv-screen as an author uses it: text to a screen file, the file to a
// picture or to the terminal, and the launcher's verdict on a file.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "screen_tools.h"
#include "tests/tmux_screen.h"
#include "virtual_pc_fixture.h"

namespace {

using namespace screen_tools;

const std::string esc = "\x1b";
constexpr unsigned cell_width = 9, cell_height = 16;
const Rgb black{0x00, 0x00, 0x00}, light_grey{0xAA, 0xAA, 0xAA}, yellow{0xFF, 0xFF, 0x55}, red{0xAA, 0x00, 0x00},
    bright_red{0xFF, 0x55, 0x55}, blue{0x00, 0x00, 0xAA}, green{0x00, 0xAA, 0x00}, white{0xFF, 0xFF, 0xFF};

std::string header(uint16_t offset, uint16_t length) {
    return std::string{'\xFD', '\x00', '\xB8', char(offset), char(offset >> 8), char(length), char(length >> 8)};
}

class QtvScreen : public ::testing::Test {
protected:
    // The picture of a screen drawn as ANSI-coloured text.
    Png picture_of_ansi(const std::string& text) {
        write_file("in.txt", text);
        Result made = shell("'" + qtv_screen + "' make in.txt QTV.SCR --ansi");
        EXPECT_EQ(made.exit_code, 0) << made.errors;
        Result drawn = shell("'" + qtv_screen + "' png QTV.SCR out.png");
        EXPECT_EQ(drawn.exit_code, 0) << drawn.errors;
        Png png;
        EXPECT_TRUE(png.read("out.png"));
        return png;
    }
    static Rgb pixel(const Png& png, int row, int column, unsigned x, unsigned y) {
        return png.at(unsigned(column) * cell_width + x, unsigned(row) * cell_height + y);
    }
    TemporaryDirectory directory;
};

TEST_F(QtvScreen, DrawsEachCellAsAVgaDoesNineBySixteenWithTheTextPalette) {
    // Yellow on red (4Eh): A, single and double box lines, upper half block,
    // a vertical line; then blinking (CEh); then blue on green; then the default.
    Png png = picture_of_ansi(esc + "[1;33;41mA─═▀│█" + esc + "[5mX" + esc + "[0;34;42mB" + esc + "[0m.\n");
    ASSERT_EQ(png.width, 720u);
    ASSERT_EQ(png.height, 400u);
    // A: row 7 is the crossbar over seven pixels; the eighth and the ninth column stay background.
    for (unsigned x = 0; x < 7; ++x) EXPECT_EQ(pixel(png, 0, 0, x, 7), yellow) << x;
    EXPECT_EQ(pixel(png, 0, 0, 7, 7), red);
    EXPECT_EQ(pixel(png, 0, 0, 8, 7), red);
    EXPECT_EQ(pixel(png, 0, 0, 3, 0), red);
    // ─ (C4h): the line graphics repeat the eighth column in the ninth, so lines join.
    EXPECT_EQ(pixel(png, 0, 1, 0, 7), yellow);
    EXPECT_EQ(pixel(png, 0, 1, 8, 7), yellow);
    EXPECT_EQ(pixel(png, 0, 1, 8, 6), red);
    // ═ (CDh): two lines with a gap, not the single line of the main font.
    EXPECT_EQ(pixel(png, 0, 2, 4, 6), yellow);
    EXPECT_EQ(pixel(png, 0, 2, 4, 7), red);
    EXPECT_EQ(pixel(png, 0, 2, 8, 8), yellow);
    // ▀ (DFh): the top seven rows across all nine columns.
    EXPECT_EQ(pixel(png, 0, 3, 8, 0), yellow);
    EXPECT_EQ(pixel(png, 0, 3, 0, 6), yellow);
    EXPECT_EQ(pixel(png, 0, 3, 0, 7), red);
    // │ (B3h) is outside C0h-DFh: its ninth column is background.
    EXPECT_EQ(pixel(png, 0, 4, 3, 5), yellow);
    EXPECT_EQ(pixel(png, 0, 4, 8, 5), red);
    // █ (DBh) fills the whole cell.
    EXPECT_EQ(pixel(png, 0, 5, 8, 15), yellow);
    // Bit 7 is blink, not a bright background: red, never bright red, with the glyph in its visible phase.
    EXPECT_EQ(pixel(png, 0, 6, 8, 0), red);
    EXPECT_NE(pixel(png, 0, 6, 8, 0), bright_red);
    EXPECT_EQ(pixel(png, 0, 6, 0, 2), yellow);  // X: top left
    // ANSI numbers its colours red first, the PC blue first.
    EXPECT_EQ(pixel(png, 0, 7, 0, 2), blue);  // B: its stem
    EXPECT_EQ(pixel(png, 0, 7, 8, 2), green);
    // The default attribute after SGR 0, and the cells the text does not reach.
    EXPECT_EQ(pixel(png, 0, 8, 3, 10), light_grey);  // the full stop
    EXPECT_EQ(pixel(png, 24, 79, 8, 15), black);
}

TEST_F(QtvScreen, MakeThenPngGivesThePageTheTextDescribes) {
    const std::string text = "╔══╗ Ünïcödé ½ ☺\n║ok║\n╚══╝\n";
    write_file("in.txt", text);
    ASSERT_EQ(shell("'" + qtv_screen + "' make in.txt QTV.SCR --attr 1f").exit_code, 0);
    std::string file = read_file("QTV.SCR");
    ASSERT_EQ(file.size(), 4007u);
    EXPECT_EQ(file.substr(0, 7), header(0, 4000));
    const std::string first_row = "\xC9\xCD\xCD\xBB \x9An\x8B\x63\x94\x64\x82 \xAB \x01";
    for (size_t i = 0; i < first_row.size(); ++i) {
        EXPECT_EQ(file[7 + 2 * i], first_row[i]) << i;
        EXPECT_EQ(file[8 + 2 * i], '\x1F') << i;
    }
    EXPECT_EQ(file.substr(7 + 160, 8), "\xBA\x1Fo\x1Fk\x1F\xBA\x1F");
    EXPECT_EQ(file.substr(7 + 3998, 2), " \x1F");  // the last cell, padded

    // The picture of the file is the picture of the same text read back from it.
    ASSERT_EQ(shell("'" + qtv_screen + "' make in.txt plain.SCR").exit_code, 0);
    ASSERT_EQ(shell("'" + qtv_screen + "' png plain.SCR from-file.png").exit_code, 0);
    ASSERT_EQ(shell("'" + qtv_screen + "' png - from-text.png < in.txt").exit_code, 0);
    EXPECT_EQ(read_file("from-file.png"), read_file("from-text.png"));
    Png png;
    ASSERT_TRUE(png.read("from-file.png"));
    EXPECT_EQ(png.at(9 + 4, 6), light_grey);  // the upper line of the first ═
}

TEST_F(QtvScreen, ColourSequencesSetTheAttributeOfTheCellsAfterThem) {
    struct Case {
        std::string sequences;
        uint8_t attribute;
    };
    for (const Case& c :
         {Case{"[31m", 0x04}, Case{"[1;31m", 0x0C}, Case{"[44m", 0x17}, Case{"[5;42;37m", 0xA7},
          Case{"[1;33m" + esc + "[22m", 0x06}, Case{"[5m" + esc + "[25m", 0x07}, Case{"[32;45m" + esc + "[39m", 0x57},
          Case{"[32;45m" + esc + "[49m", 0x02}, Case{"[1;31;44m" + esc + "[0m", 0x07},
          Case{"[1;31;44m" + esc + "[m", 0x07}, Case{"[;1m", 0x0F}}) {
        // The colour holds on into the next line, as in a terminal; the padding keeps --attr.
        write_file("in.txt", "a" + esc + c.sequences + "b\nc\n");
        Result r = shell("'" + qtv_screen + "' make in.txt QTV.SCR --ansi");
        ASSERT_EQ(r.exit_code, 0) << c.sequences << r.errors;
        std::string file = read_file("QTV.SCR");
        ASSERT_EQ(file.size(), 4007u);
        EXPECT_EQ(file.substr(7, 4), std::string("a\x07"
                                                 "b") +
                                         char(c.attribute))
            << c.sequences;
        EXPECT_EQ(file.substr(7 + 160, 4), std::string("c") + char(c.attribute) + " \x07") << c.sequences;
    }
}

TEST_F(QtvScreen, CheckReportsWhatTheLauncherPaints) {
    struct Case {
        std::string file;
        std::string report;
    };
    for (const Case& c : {
             Case{header(0, 4000) + std::string(4000, 'x'),
                  "the launcher paints 2,000 cells, row 0 column 0 to row 24 column 79 (offset 0, length 4,000)"},
             Case{header(160, 320) + std::string(320, 'x') + "tail",
                  "the launcher paints 160 cells, row 1 column 0 to row 2 column 79 (offset 160, length 320)"},
             Case{header(3998, 2) + "Zx", "the launcher paints 1 cell, row 24 column 79 to row 24 column 79"},
             Case{header(0, 0), "an empty image: the launcher paints nothing and the run ends normally"},
         }) {
        write_file("QTV.SCR", c.file);
        Result r = shell("'" + qtv_screen + "' check QTV.SCR");
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(r.output.rfind("QTV.SCR: " + c.report, 0), 0u) << r.output;
    }
    write_file("QTV.SCR", header(160, 320) + std::string(320, 'x') + "tail");
    EXPECT_NE(shell("'" + qtv_screen + "' check QTV.SCR").output.find("4 bytes after the image are not read"),
              std::string::npos);
    // The text qtv prints is a whole page.
    write_file("page.txt", "Done\n");
    EXPECT_NE(shell("'" + qtv_screen + "' check - < page.txt").output.find("-: the launcher paints 2,000 cells"),
              std::string::npos);
}

TEST_F(QtvScreen, ShowDrawsThePageWithTheTerminalsOwnSequences) {
    write_file("in.txt", "╔═╗ Hello\n");
    ASSERT_EQ(shell("'" + qtv_screen + "' make in.txt QTV.SCR --attr 4F").exit_code, 0);
    Result coloured = shell("TERM=xterm-256color '" + qtv_screen + "' show QTV.SCR");
    EXPECT_EQ(coloured.exit_code, 0) << coloured.errors;
    EXPECT_NE(coloured.output.find("\x1b[97m\x1b[41m╔═╗ Hello"), std::string::npos) << coloured.output;
    Result plain = shell("TERM=dumb '" + qtv_screen + "' show QTV.SCR");
    EXPECT_EQ(plain.output.rfind("╔═╗ Hello" + std::string(71, ' ') + "\n", 0), 0u) << plain.output;
    EXPECT_EQ(std::count(plain.output.begin(), plain.output.end(), '\n'), 25);
}

struct BadInput {
    const char* name;
    std::string command;  // run in a directory that holds the inputs below
    std::string reason;
};

class BadInputs : public QtvScreen, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, AreRefusedWithTheirReasonAndLeaveNoOutput) {
    std::string long_line(81, 'x');
    std::string lines;
    for (int i = 0; i < 26; ++i) lines += "line\n";
    write_file("long.txt", "ok\n\n" + long_line + "\n");
    write_file("lines.txt", lines);
    write_file("euro.txt", "fine\nprice 5€\n");
    write_file("latin1.txt", "caf\xE9\n");
    write_file("bell.txt", "a\ab\n");
    write_file("colours.txt", "\x1b[1;38;5;200mx\n");
    write_file("cursor.txt", "ab\x1b[2Jx\n");
    write_file("good.txt", "good\n");
    write_file("empty.SCR", "");
    write_file("short.SCR", header(0, 4000).substr(0, 6));
    write_file("signature.SCR", "\xFE" + header(0, 2).substr(1) + "Ax");
    write_file("odd.SCR", header(0, 3) + "Ax!");
    write_file("past.SCR", header(3998, 4) + "AxBx");
    write_file("huge.SCR", header(0, 14000) + std::string(14000, 'x'));
    write_file("cut.SCR", header(0, 4000) + std::string(3998, 'x'));
    write_file("page.txt", long_line + "\n");
    Result r = shell("'" + qtv_screen + "' " + GetParam().command);
    EXPECT_EQ(r.exit_code, 1) << r.output << r.errors;
    EXPECT_NE(r.errors.find(GetParam().reason), std::string::npos) << r.errors;
    EXPECT_FALSE(file_exists("out"));
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().rfind(".qtv-screen-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Make, BadInputs,
    ::testing::Values(
        BadInput{"NotHex", "make good.txt out --attr ZZ", "--attr ZZ: an attribute is two hex digits"},
        BadInput{"ThreeDigits", "make good.txt out --attr 1F2", "--attr 1F2: an attribute is two hex digits"},
        BadInput{"OneDigit", "make good.txt out --attr 7", "--attr 7: an attribute is two hex digits"},
        BadInput{"LongLine", "make long.txt out", "long.txt:3:81: line longer than 80 characters"},
        BadInput{"TooManyLines", "make lines.txt out", "lines.txt:26:1: more than 25 lines"},
        BadInput{"NoCodePage437Form", "make euro.txt out", "euro.txt:2:8: character U+20AC has no code page 437 form"},
        BadInput{"NotUtf8", "make latin1.txt out", "latin1.txt:1:4: bytes that are not UTF-8"},
        BadInput{"ControlCharacter", "make bell.txt out", "bell.txt:1:2: control character U+0007"},
        BadInput{"EscapeWithoutAnsi", "make colours.txt out",
                 "colours.txt:1:1: control character U+001B (colour sequences need --ansi)"},
        BadInput{"ColourThePageLacks", "make colours.txt out --ansi",
                 "colours.txt:1:1: SGR parameter 38 is not a colour"},
        BadInput{"NotAColourSequence", "make cursor.txt out --ansi",
                 "cursor.txt:1:3: an escape sequence other than a colour one"},
        BadInput{"MissingText", "make absent.txt out", "cannot read absent.txt: No such file or directory"},
        BadInput{"DirectoryAsText", "make . out", "cannot read .: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Files, BadInputs,
    ::testing::Values(
        BadInput{"Empty", "png empty.SCR out",
                 "empty.SCR: it has 0 bytes, less than the 7-byte header: the launcher's error 1 (End of File)"},
        BadInput{"ShortHeader", "check short.SCR", "short.SCR: it has 6 bytes, less than the 7-byte header"},
        BadInput{"Signature", "png signature.SCR out",
                 "signature.SCR: its first byte is FEh, not the signature FDh: the launcher's error 10 (Disk)"},
        BadInput{"OddLength", "check odd.SCR", "odd.SCR: its length 3 is odd"},
        BadInput{"PastThePage", "show past.SCR",
                 "past.SCR: offset 3,998 and length 4 pass the end of the 4,000-byte text page"},
        BadInput{"LongerThanTheWorkArea", "png huge.SCR out", "huge.SCR: offset 0 and length 14,000 pass the end"},
        BadInput{"ShortData", "check cut.SCR",
                 "cut.SCR: it has 3,998 bytes of cells, and its header says 4,000: the launcher's error 1"},
        BadInput{"MissingFile", "check absent.SCR", "cannot read absent.SCR: No such file or directory"},
        BadInput{"PrintedPageTooWide", "png - out < page.txt", "-:1:81: line longer than 80 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QtvScreen, TheLastTwentyFiveLinesOfARunsOutputAreItsPage) {
    // What the game printed comes before the page; line numbers count from the start of the input.
    std::string output = "the game said this\nand this\n";
    for (int row = 0; row < 25; ++row) output += row == 3 ? std::string(81, 'x') + "\n" : "row\n";
    write_file("run.txt", output);
    Result r = shell("'" + qtv_screen + "' check - < run.txt");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.errors.find("-:6:81: line longer than 80 characters"), std::string::npos) << r.errors;
}

// What ANSI art and editors put in text: tabs to the next multiple of 8, a
// leading byte-order mark, the bright colours 90-97 and 100-107 and reverse video.
TEST_F(QtvScreen, MakeTakesTabsAByteOrderMarkBrightColoursAndReverseVideo) {
    const struct {
        const char* name;
        std::string text;
        bool ansi;
        std::vector<std::pair<int, std::string>> cells;  // column: character and attribute
    } cases[] = {
        {"a tab to column 9", "a\tb\n", false, {{0, "a\x07"}, {1, " \x07"}, {8, "b\x07"}}},
        {"a tab at column 8 to 9", "1234567\tb\n", false, {{6, "7\x07"}, {7, " \x07"}, {8, "b\x07"}}},
        {"two tabs", "\t\tc\n", false, {{16, "c\x07"}}},
        {"a tab on the last column ends the line",
         std::string(79, '-') + "\t\n",
         false,
         {{78, "-\x07"}, {79, " \x07"}}},
        {"a byte-order mark", "\xEF\xBB\xBFok\n", false, {{0, "o\x07"}, {1, "k\x07"}}},
        {"bright red on blue", esc + "[91;44mx\n", true, {{0, "x\x1C"}}},
        {"bright background: the blink bit", esc + "[37;101mx\n", true, {{0, "x\xC7"}}},
        {"reverse and back",
         esc + "[33;41ma" + esc + "[7mb" + esc + "[27mc\n",
         true,
         {{0, "a\x46"}, {1, "b\x64"}, {2, "c\x46"}}},
        {"reverse keeps intensity and blink", esc + "[1;5;32;44;7mx\n", true, {{0, "x\xA9"}}},
        {"0 ends reverse", esc + "[7mx" + esc + "[0my\n", true, {{0, "x\x70"}, {1, "y\x07"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("in.txt", c.text);
        Result made = shell("'" + qtv_screen + "' make in.txt QTV.SCR" + (c.ansi ? " --ansi" : ""));
        ASSERT_EQ(made.exit_code, 0) << made.errors;
        std::string file = read_file("QTV.SCR");
        ASSERT_EQ(file.size(), 4007u);
        for (const auto& [column, cell] : c.cells)
            EXPECT_EQ(file.substr(7 + 2 * size_t(column), 2), cell) << "column " << column;
    }
}

TEST_F(QtvScreen, HelpAndVersionOnStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        Result r = shell("'" + qtv_screen + "' " + option);
        EXPECT_EQ(r.exit_code, 0) << option;
        EXPECT_EQ(r.errors, "");
        for (const char* words : {"usage: qtv-screen make", "show", "a tab moves", "90-97", "Exit codes"})
            EXPECT_NE(r.output.find(words), std::string::npos) << words;
    }
    for (const char* option : {"--version", "-V"}) {
        Result r = shell("'" + qtv_screen + "' " + option);
        EXPECT_EQ(r.exit_code, 0) << option;
        EXPECT_EQ(r.output.rfind("qtv-screen ", 0), 0u) << r.output;
    }
}

// show leaves the page as qtv does: in 80x25 every row on the screen, in
// 80x24 every row too, row 0 in the scrollback; smaller is refused.
TEST_F(QtvScreen, ShowFitsThePageToTheTerminal) {
    std::string text;
    for (int row = 0; row < 25; ++row) text += "row " + std::to_string(row) + "\n";
    write_file("in.txt", text);
    ASSERT_EQ(shell("'" + qtv_screen + "' make in.txt QTV.SCR --attr 1F").exit_code, 0);
    for (int rows : {25, 24, 23}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        unlink("done");
        tmux_screen::Tmux tmux("qtv-screen-show-" + std::to_string(getpid()) + "-" + std::to_string(rows));
        ASSERT_EQ(tmux("start-server \\; new-session -d -x 80 -y " + std::to_string(rows) + " -c '" + directory.path() +
                       "' 'env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 sh -c \"'" + qtv_screen +
                       "' show QTV.SCR 2>errors; echo \\$? > done; exec sleep 60\"'"),
                  "");
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(tmux_screen::wait_ms);
        while (read_file("done").empty() && pty_run::Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(tmux_screen::poll_interval_ms));
        tmux_screen::Grid shown = tmux.capture();
        if (rows < 24) {
            EXPECT_EQ(read_file("done"), "1\n");
            EXPECT_EQ(read_file("errors"),
                      "qtv-screen: the terminal is 80 columns by 23 lines; show needs 80 by 24 or more\n");
            EXPECT_EQ(tmux_screen::row_text(shown, 0), "");
            continue;
        }
        EXPECT_EQ(read_file("done"), "0\n") << read_file("errors");
        int scrolled = 25 - rows;
        for (int row = 0; row < rows; ++row)
            EXPECT_EQ(tmux_screen::row_text(shown, size_t(row)), "row " + std::to_string(row + scrolled))
                << tmux("capture-pane -p");
        ASSERT_FALSE(shown.empty() || shown[0].empty()) << "nothing shown: " << tmux("capture-pane -p");
        EXPECT_EQ(shown[0][0].background, 4) << "not blue";
        tmux_screen::Grid history = tmux_screen::parse_capture(tmux("capture-pane -p -e -N -S - -E -1"));
        if (scrolled) {
            EXPECT_EQ(tmux_screen::row_text(history, 0), "row 0") << tmux("capture-pane -p -S -");
            EXPECT_EQ(history[0][0].background, 4) << "not blue";
        }
    }
}

TEST_F(QtvScreen, UsageErrorsExitWith2) {
    for (const char* arguments : {"", "paint x", "png only-one", "make in.txt", "make a b --bright"}) {
        Result r = shell("'" + qtv_screen + "' " + arguments);
        EXPECT_EQ(r.exit_code, 2) << arguments;
        EXPECT_NE(r.errors.find("usage: qtv-screen"), std::string::npos) << arguments;
    }
}

}  // namespace

namespace {

// A run killed while it wrote leaves its temporary file; the next write in
// that directory removes such leftovers of its own: old, unlocked, plain
// files of this user that hold what a cut write leaves (nothing, the start
// of a picture or of a closing-screen file). A fresh one (a write under
// way), one locked by its writer, a link of that name and a user's own file
// that only bears the name stay.
TEST(QtvScreenLeftovers, OldUnlockedTemporaryFilesOfQtvGo) {
    TemporaryDirectory directory;
    write_file("in.txt", "x\n");
    timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    const std::pair<const char*, std::string> cut[] = {
        {".qtv-screen-KILLED", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {".qtv-screen-CUTPNG", "\x89PN"},
        {".qtv-screen-CUTSCR", std::string("\xfd\0\xb8\0\0", 5)},
        {".qtv-screen-EMPTY0", ""},
    };
    for (const auto& [name, bytes] : cut) {
        write_file(name, bytes);
        utimensat(AT_FDCWD, name, an_hour_ago, 0);
    }
    const std::pair<const char*, std::string> kept_old[] = {
        {".qtv-screen-LOCKED", "\x89PNG\r\n\x1a\n"},
        {".qtv-screen-backup", "a user's notes"},
    };
    for (const auto& [name, bytes] : kept_old) {
        write_file(name, bytes);
        utimensat(AT_FDCWD, name, an_hour_ago, 0);
    }
    for (const char* name : {".qtv-screen-AFRESH", ".qtv-screen-other"}) write_file(name, "");
    symlink("in.txt", ".qtv-screen-LINKED");
    int writer = open(".qtv-screen-LOCKED", O_RDONLY);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    Result r = shell("'" + qtv_screen + "' make in.txt QTV.SCR");
    close(writer);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    for (const auto& [name, bytes] : cut) EXPECT_FALSE(file_exists(name)) << name;
    for (const char* name : {".qtv-screen-LOCKED", ".qtv-screen-AFRESH", ".qtv-screen-other", ".qtv-screen-backup"})
        EXPECT_TRUE(file_exists(name)) << name;
    EXPECT_EQ(read_file(".qtv-screen-backup"), "a user's notes");
    EXPECT_TRUE(std::filesystem::is_symlink(".qtv-screen-LINKED"));
}

}  // namespace
