// QTV.COM and QTV.DAT's DOS attributes under DOSBox 0.74, on a FAT disk
// image made here with dosfstools and mtools, as a player's disk would be:
// a read-only QTV.DAT is refused as DOS refuses it, though the engine's own
// open would let it through, and a hidden or system one keeps those
// attributes through the rewrites. On each DOS version the engine can be.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/dosbox_harness.h"
#include "tests/shell_command.h"

namespace fs = std::filesystem;

namespace {

const std::string original = "Player One\r\n 0 \r\n 7 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 4, 0} + "D\x1Fo\x1F";

bool mtools_available() { return shell("command -v mkfs.fat mcopy mattrib mtype >/dev/null").exit_code == 0; }

struct FloppyRun : dosbox::Run {
    fs::path image;
    explicit FloppyRun(const std::string& attributes) : Run("vgaonly") {
        for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM", "RECORD.COM"}) put_program(program);
        image = dir / "disk.img";
        floppy = image;
        fs::path files = dir / "files";
        fs::create_directory(files);
        write(files / "QTV.DAT", original);
        write(files / "QTV.SCR", closing_image);
        EXPECT_EQ(shell("mkfs.fat -C '" + image.string() + "' 1440 >/dev/null").exit_code, 0);
        for (const char* name : {"QTV.DAT", "QTV.SCR"})
            EXPECT_EQ(on_image("mcopy", "'" + (files / name).string() + "' ::/" + name).exit_code, 0);
        EXPECT_EQ(on_image("mattrib", attributes + " ::/QTV.DAT").exit_code, 0);
    }
    static void write(const fs::path& p, const std::string& bytes) {
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // An mtools command on the image, without its check of the disk's geometry.
    ShellResult on_image(const std::string& command, const std::string& arguments) const {
        return shell("MTOOLS_SKIP_CHECK=1 " + command + " -i '" + image.string() + "' " + arguments);
    }
    // The attribute letters mattrib shows for the file (A, S, H, R).
    std::string attributes(const std::string& name) const {
        std::string shown = on_image("mattrib", "::/" + name).output;
        std::string letters;
        for (char c : shown.substr(0, shown.find("::/")))
            if (c != ' ') letters += c;
        return letters;
    }
    std::string contents(const std::string& name) const { return on_image("mtype", "::/" + name).output; }
    bool on_disk(const std::string& name) const { return on_image("mattrib", "::/" + name).exit_code == 0; }
};

struct AttributeCase {
    const char* name;
    const char* dos_version;  // VER SET's
    const char* set;          // mattrib's changes to QTV.DAT
    bool refused;             // the missing-file screen, QTV.DAT untouched
    const char* kept;         // attribute letters QTV.DAT must still have
};

class DosboxAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(DosboxAttributes, ReadOnlyRefusedOtherAttributesKept) {
    const AttributeCase& c = GetParam();
    std::string message;
    if (!dosbox::available(message)) FAIL() << message;
    if (!mtools_available()) FAIL() << "dosfstools or mtools is missing: install them with make deps";
    FloppyRun run(c.set);
    run.commands = {std::string("VER SET ") + c.dos_version, "SET PATH=C:\\;Z:\\", "A:", "C:\\PREPARE K1C0D",
                    "C:\\RECORD C:\\RECORD.OUT C:\\QTV.COM"};
    ASSERT_TRUE(run.execute(message)) << message;
    auto found = run.recordings();
    ASSERT_EQ(found.size(), 1u);
    std::string dat = run.contents("QTV.DAT");
    if (c.refused) {
        EXPECT_EQ(found[0].row_text(1).substr(0, 50), "   A file necessary to run the program is missing.");
        EXPECT_EQ(dat, original) << "a read-only QTV.DAT is not written";
        EXPECT_TRUE(run.game_views().empty());
    } else {
        EXPECT_EQ(found[0].row_text(0).substr(0, 2), "Do") << "the closing screen";
        std::string items = "Player One\r\n 0 \r\n " + std::to_string(found[0].model) + " \r\n";
        EXPECT_EQ(dat.substr(0, items.size()), items);
        EXPECT_EQ(dat.size(), 128u);
    }
    std::string letters = run.attributes("QTV.DAT");
    for (const char* k = c.kept; *k; ++k) EXPECT_NE(letters.find(*k), std::string::npos) << *k << " in " << letters;
    if (!c.refused) {
        EXPECT_EQ(letters.find('R'), std::string::npos);
    }
    EXPECT_FALSE(run.on_disk("QTV.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Versions, DosboxAttributes,
                         ::testing::Values(AttributeCase{"ReadOnlyOnDos211", "2 11", "+r", true, "R"},
                                           AttributeCase{"ReadOnlyOnDos330", "3 30", "+r", true, "R"},
                                           AttributeCase{"ReadOnlyOnDos50", "5 0", "+r", true, "R"},
                                           AttributeCase{"HiddenSystemOnDos211", "2 11", "+h +s -a", false, "HS"},
                                           AttributeCase{"HiddenSystemOnDos330", "3 30", "+h +s -a", false, "HSA"},
                                           AttributeCase{"HiddenSystemOnDos50", "5 0", "+h +s -a", false, "HSA"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
