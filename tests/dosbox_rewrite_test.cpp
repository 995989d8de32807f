// QTV.COM's rewrite of QTV.DAT under DOSBox: a QTV.$$$ that cannot be made
// sends it to the rewrite in place, one left by an earlier run is removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/dosbox_harness.h"

namespace fs = std::filesystem;

namespace {

std::string launch_state(int flag, size_t blocks = 1) {
    std::string text = "Player One\r\n " + std::to_string(flag) + " \r\n 7 \r\n";
    return text + std::string(blocks * 128 - text.size(), '\x1A');
}

std::string line_of(const std::string& text, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 4, 0} + "D\x1Fo\x1F";

struct RewriteRun : dosbox::Run {
    RewriteRun() : Run("vgaonly") {
        for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM", "RECORD.COM"}) put_program(program);
        put_file("QTV.SCR", closing_image);
        commands = {"PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    }
    fs::path game_file(const std::string& name) const { return dir / "GAME" / name; }
    ino_t inode(const std::string& name) const {
        struct stat st {};
        stat(game_file(name).c_str(), &st);
        return st.st_ino;
    }
    // Runs the launcher; its closing screen reached, the game saw flag 1, QTV.DAT ends with flag 0.
    void run_launcher() {
        std::string message;
        ASSERT_TRUE(execute(message)) << message;
        auto found = recordings();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].exit_code, 0);
        EXPECT_EQ(found[0].row_text(0).substr(0, 2), "Do") << "the closing screen";
        auto views = game_views();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(line_of(views[0].dat, 1), " 1 ");
        std::string dat = read_file("QTV.DAT");
        EXPECT_EQ(dat.size(), 128u);
        EXPECT_EQ(line_of(dat, 0), "Player One");
        EXPECT_EQ(line_of(dat, 1), " 0 ");
        EXPECT_EQ(line_of(dat, 2), " " + std::to_string(found[0].model) + " ");
    }
};

// The rewrite in place, from QTV.DAT's old length: shorter than the new
// contents (the bytes beyond its end go first), as long, or longer (only
// the cut brings it to one block). Sent there by a QTV.$$$ that cannot be
// made, or by a DOS older than 3.0 (VER SET), which the launcher does not
// ask for AH=5Bh at all.
struct InPlace {
    std::string name;
    std::string old_contents;
    bool dos2;
};

class DosboxRewriteInPlace : public ::testing::TestWithParam<InPlace> {};

TEST_P(DosboxRewriteInPlace, KeepsTheFileItselfAndEndsWithTheNewContentsAlone) {
    const InPlace& c = GetParam();
    RewriteRun run;
    run.put_file("QTV.DAT", c.old_contents);
    if (c.dos2) run.commands.insert(run.commands.begin(), "VER SET 2 11");
    else fs::create_directory(run.game_file("QTV.$$$"));
    // A second name for the file, outside the drive DOS sees: only a rewrite of the file itself reaches it.
    fs::create_hard_link(run.game_file("QTV.DAT"), run.dir / "SAVED.DAT");
    ino_t before = run.inode("QTV.DAT");
    run.run_launcher();
    EXPECT_EQ(run.inode("QTV.DAT"), before) << "QTV.DAT is the same file";
    EXPECT_EQ(run.read_file("QTV.DAT"), slurp(run.dir / "SAVED.DAT"));
    if (c.dos2) EXPECT_FALSE(run.has_file("QTV.$$$"));
    else EXPECT_TRUE(fs::is_directory(run.game_file("QTV.$$$"))) << "the directory is left alone";
}

INSTANTIATE_TEST_SUITE_P(OldLengths, DosboxRewriteInPlace,
                         ::testing::Values(InPlace{"Shorter", "Player One\r\n 0 \r\n 7 \r\n", false},
                                           InPlace{"AsLong", launch_state(0), false},
                                           InPlace{"ThreeBlocks", launch_state(0, 3), false},
                                           InPlace{"ShorterOnDos2", "Player One\r\n 0 \r\n 7 \r\n", true},
                                           InPlace{"ThreeBlocksOnDos2", launch_state(0, 3), true}),
                         [](const auto& info) { return info.param.name; });

TEST(DosboxRewrite, ATemporaryFileLeftByAnEarlierRunIsRemovedAndTheFileReplaced) {
    RewriteRun run;
    run.put_file("QTV.DAT", launch_state(1));
    run.put_file("QTV.$$$", "cut short");
    // DOS knows no links: the old file's second name keeps the old contents once a new file has taken its place.
    fs::create_hard_link(run.game_file("QTV.DAT"), run.dir / "SAVED.DAT");
    run.run_launcher();
    EXPECT_EQ(slurp(run.dir / "SAVED.DAT"), launch_state(1)) << "the new file took QTV.DAT's place";
    EXPECT_FALSE(run.has_file("QTV.$$$"));
}

// The title's key poll is DOS's own (INT 21h AH=06h): Ctrl+C is an ordinary
// key there, not a break, and an extended key is taken whole, so the game
// finds neither its scan code nor anything else waiting.
struct TitleKey {
    const char* name;
    const char* key;  // PREPARE's: scan code, character
};

class DosboxTitleKeys : public ::testing::TestWithParam<TitleKey> {};

TEST_P(DosboxTitleKeys, StartTheGameAndLeaveNothingBehind) {
    RewriteRun run;
    run.put_file("QTV.DAT", launch_state(0));
    run.commands = {std::string("PREPARE ") + GetParam().key, "RECORD RECORD.OUT QTV.COM"};
    run.run_launcher();
    auto views = run.game_views();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].waiting_key, -1) << "a key was left for the game";
}

INSTANTIATE_TEST_SUITE_P(Keys, DosboxTitleKeys,
                         ::testing::Values(TitleKey{"CtrlC", "K2E03"}, TitleKey{"F1", "K3B00"}, TitleKey{"Up", "K4800"},
                                           TitleKey{"GreyUp", "K48E0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game that deletes QTV.DAT: the rewrite after it makes the file anew, on
// the replace of DOS 3 and later as on DOS 2's rewrite in place, and leaves no QTV.$$$.
class DosboxGameDeletes : public ::testing::TestWithParam<const char*> {};

TEST_P(DosboxGameDeletes, QtvDatMadeAnew) {
    RewriteRun run;
    run.put_file("QTV.DAT", launch_state(0));
    // COMMAND /C KLEP1 runs the batch where no KLEP1.COM is.
    fs::remove(run.game_file("KLEP1.COM"));
    run.put_file("KLEP1.BAT", "@ECHO OFF\r\nDEL QTV.DAT\r\n");
    run.commands = {std::string("VER SET ") + GetParam(), "PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    std::string message;
    ASSERT_TRUE(run.execute(message)) << message;
    auto found = run.recordings();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].row_text(0).substr(0, 2), "Do") << "the closing screen";
    std::string dat = run.read_file("QTV.DAT");
    EXPECT_EQ(dat.size(), 128u);
    EXPECT_EQ(line_of(dat, 0), "Player One");
    EXPECT_EQ(line_of(dat, 1), " 0 ");
    EXPECT_FALSE(run.has_file("QTV.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Versions, DosboxGameDeletes, ::testing::Values("2 11", "3 30", "5 0"),
                         [](const auto& info) { return "Dos" + std::string(info.param).replace(1, 1, ""); });

}  // namespace
