// Tests of QTV.DAT read, marked and rewritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "files/error_state.h"
#include "files/error_trap.h"
#include "platform/dos_files.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string padding_to(size_t length, size_t block = 128) {
    return std::string((block - length % block) % block, '\x1A');
}

std::string launch_state(const std::string& first_line, int flag, int model) {
    std::string data = first_line + "\r\n " + std::to_string(flag) + " \r\n " + std::to_string(model) + " \r\n";
    return data + padding_to(data.size());
}

class LaunchState : public ::testing::Test {
protected:
    // Runs the launcher with a key waiting; records QTV.DAT as the game sees it.
    int run_with(const std::string& contents) {
        write_file("QTV.DAT", contents);
        pc.type(" ");
        pc.hooks.execute = [this](const std::string& path, const std::vector<std::string>& args) {
            pc.children.push_back({path, args});
            seen_by_game = read_file("QTV.DAT");
            if (game) game();
            return 0;
        };
        return pc.run();
    }
    bool ended_on_missing_file_screen() const {
        return row_text(pc.m, 1).rfind("   A file necessary to run the program is missing.", 0) == 0;
    }
    TemporaryDirectory directory;
    VirtualPc pc;
    std::string seen_by_game;
    std::function<void()> game;
};

TEST_F(LaunchState, MarksTheFileForTheGameAndUnmarksItAfter) {
    EXPECT_EQ(run_with("ABC\r\n0\r\n&HFC\r\n"), 0);
    const std::string marked =
        std::string("ABC\r\n\x20\x31\x20\r\n\x20\x32\x35\x32\x20\r\n") + std::string(111, '\x1A');
    EXPECT_EQ(seen_by_game, marked);
    EXPECT_EQ(seen_by_game.size(), 128u);
    std::string unmarked = marked;
    unmarked[6] = '0';
    EXPECT_EQ(read_file("QTV.DAT"), unmarked);
    EXPECT_FALSE(file_exists("QTV.$$$"));
}

TEST_F(LaunchState, WritesTheModelByteOfThisMachine) {
    state_of(pc.m).memory[0xFFFFE] = 0xF8;
    run_with("X\r\n 0 \r\n 252 \r\n");
    EXPECT_EQ(read_file("QTV.DAT"), launch_state("X", 0, 248));
}

struct FirstLineCase {
    std::string name;
    std::string file;
    std::string rewritten_first_line;
};

class FirstLines : public LaunchState, public ::testing::WithParamInterface<FirstLineCase> {};

TEST_P(FirstLines, ComeBackAsTheirFirstItem) {
    run_with(GetParam().file);
    EXPECT_EQ(seen_by_game, launch_state(GetParam().rewritten_first_line, 1, 252));
    EXPECT_EQ(read_file("QTV.DAT"), launch_state(GetParam().rewritten_first_line, 0, 252));
}

INSTANTIATE_TEST_SUITE_P(
    Items, FirstLines,
    ::testing::Values(FirstLineCase{"LeadingSpaces", "   ABC\r\n 0 \r\n 252 \r\n", "ABC"},
                      FirstLineCase{"Quoted", "\"A, B\"\r\n 0 \r\n 252 \r\n", "A, B"},
                      // The text after the comma is the second item, the old second line the third.
                      FirstLineCase{"Comma", "AB,CD\r\n 0 \r\n 252 \r\n", "AB"},
                      FirstLineCase{"Empty", "\r\n 0 \r\n 252 \r\n", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(LaunchState, A114CharacterLineFillsOneBlockExactly) {
    run_with(std::string(114, 'a') + "\r\n 0 \r\n 252 \r\n");
    EXPECT_EQ(read_file("QTV.DAT"), std::string(114, 'a') + "\r\n 0 \r\n 252 \r\n");  // 128 bytes, no 1Ah
}

TEST_F(LaunchState, A115CharacterLineMakesTwoBlocks) {
    run_with(std::string(115, 'a') + "\r\n 0 \r\n 252 \r\n");
    EXPECT_EQ(read_file("QTV.DAT"), std::string(115, 'a') + "\r\n 0 \r\n 252 \r\n" + std::string(127, '\x1A'));
}

TEST_F(LaunchState, WhatTheGameWroteIsReplacedAfterIt) {
    game = [] { write_file("QTV.DAT", "GAME WAS HERE\r\n 7 \r\n 1 \r\n"); };
    run_with("ABC\r\n 0 \r\n 252 \r\n");
    EXPECT_EQ(read_file("QTV.DAT"), launch_state("ABC", 0, 252));
}

struct BrokenFileCase {
    std::string name;
    std::string contents;  // "-" for no file
};

class BrokenFiles : public LaunchState, public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(BrokenFiles, EndOnTheMissingFileScreenWithoutTheGameAndNumLockStaysOff) {
    state_of(pc.m).write(0x40, 0x17, 0x20);
    if (GetParam().contents == "-") {
        pc.type(" ");
        EXPECT_EQ(pc.run(), 0);
    } else {
        EXPECT_EQ(run_with(GetParam().contents), 0);
    }
    EXPECT_TRUE(ended_on_missing_file_screen()) << row_text(pc.m, 1);
    EXPECT_TRUE(pc.children.empty());
    EXPECT_EQ(state_of(pc.m).read(0x40, 0x17), 0x00);
    if (GetParam().contents != "-") {
        EXPECT_EQ(read_file("QTV.DAT"), GetParam().contents);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFiles,
                         ::testing::Values(BrokenFileCase{"Missing", "-"}, BrokenFileCase{"Empty", ""},
                                           BrokenFileCase{"TwoItems", "ABC\r\n 0 \r\n"},
                                           BrokenFileCase{"ThirdItemUnended", "ABC\r\n 0 \r\n 252"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LaunchState, AReadOnlyFileIsRefusedAndLeftAlone) {
    const std::string contents = "ABC\r\n 0 \r\n 252 \r\n";
    write_file("QTV.DAT", contents);
    std::filesystem::permissions("QTV.DAT", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    pc.type(" ");
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(ended_on_missing_file_screen());
    EXPECT_EQ(error_state().code, error_denied_access);
    EXPECT_TRUE(pc.children.empty());
    EXPECT_EQ(read_file("QTV.DAT"), contents);
    EXPECT_FALSE(file_exists("QTV.$$$"));
}

}  // namespace

namespace {

// DOS 2: no AH=5Bh (the virtual DOS answers it as DOS 2 does, AL=00h without
// carry) and no sharing modes. QTV.DAT is rewritten in place, and one the
// game removed is made by AH=3Ch.
struct Dos2Case {
    std::string name;
    bool game_removes;
};

class BeforeDos3 : public LaunchState, public ::testing::WithParamInterface<Dos2Case> {};

TEST_P(BeforeDos3, RewritesInPlaceWithoutTheServicesDos2Lacks) {
    state_of(pc.m).dos_version_major = 2;
    if (GetParam().game_removes) game = [] { std::filesystem::remove("QTV.DAT"); };
    write_file("QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07");
    EXPECT_EQ(run_with("ABC\r\n 0 \r\n 252 \r\n"), 0);
    EXPECT_EQ(pc.m.cell_character(0, 0), '!') << "the run reached the closing screen";
    EXPECT_EQ(seen_by_game, launch_state("ABC", 1, 252));
    EXPECT_EQ(read_file("QTV.DAT"), launch_state("ABC", 0, 252));
    EXPECT_FALSE(file_exists("QTV.$$$"));
    EXPECT_EQ(pc.m.test.count(virtual_pc::Call::create_new_file), 0u);
    EXPECT_EQ(pc.m.test.count(virtual_pc::Call::replace_file), 0u);
    std::vector<virtual_pc::PlatformCall> expected_creates;
    if (GetParam().game_removes)
        expected_creates.push_back({virtual_pc::Call::create_file, {dos_attribute_archive}, {"QTV.DAT"}});
    EXPECT_EQ(pc.m.test.requests({virtual_pc::Call::create_file}), expected_creates);
    for (auto& open : pc.m.test.calls_of(virtual_pc::Call::open_file))
        EXPECT_LE(open.arguments.at(0), 0x02u) << "no sharing mode before DOS 3";
}

INSTANTIATE_TEST_SUITE_P(Runs, BeforeDos3,
                         ::testing::Values(Dos2Case{"QtvDatThere", false}, Dos2Case{"GameRemovesQtvDat", true}),
                         [](const auto& info) { return info.param.name; });

TEST(VirtualDos2, AnswersFunctionsItDoesNotKnowAsDos2Does) {
    TemporaryDirectory directory;
    VirtualPc pc;
    state_of(pc.m).dos_version_major = 2;
    DosResult made = dos_create_new_file("NEW.DAT", dos_attribute_archive, 0);
    EXPECT_TRUE(made.carry);  // as the call set it going in
    EXPECT_EQ(made.ax, 0x5B00);
    EXPECT_FALSE(file_exists("NEW.DAT"));
    write_file("A.DAT", "a");
    EXPECT_EQ(dos_open_file("A.DAT", dos_access_read | dos_sharing_deny_none).ax, dos_error_invalid_access_code);
    EXPECT_FALSE(dos_open_file("A.DAT", dos_access_read_write).carry);
}

}  // namespace
