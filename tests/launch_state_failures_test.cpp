// Tests of QTV.DAT when DOS refuses its reads and rewrites.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/error_state.h"
#include "files/error_trap.h"
#include "virtual_pc_fixture.h"

namespace {

using virtual_pc::Call;

const std::string original = "ABC\r\n 0 \r\n 252 \r\n";
const std::string marked = std::string("ABC\r\n 1 \r\n 252 \r\n") + std::string(111, '\x1A');

struct RewriteFailure {
    std::string name;
    Call call;
    unsigned nth;  // uses of the call in the run: the read opens QTV.DAT for the first rewrite too
    uint16_t dos_error;
    uint32_t space;  // bytes the disk takes before it is full; 0: no limit
    uint8_t code;
    bool after_game;
    bool stays = false;  // every use from the nth on fails
};

class RewriteFailures : public ::testing::TestWithParam<RewriteFailure> {
protected:
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_P(RewriteFailures, LeaveTheFileWholeAndEndOnTheMissingFileScreen) {
    const RewriteFailure& f = GetParam();
    write_file("QTV.DAT", original);
    write_file("QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07");
    state_of(pc.m).write(0x40, 0x17, 0x20);
    pc.type(" ");
    bool game_ran = false;
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        game_ran = true;
        if (f.space) pc.m.test.limit_space(f.space);
        return 0;
    };
    if (f.space == 0 && f.stays) pc.m.test.fail_from(f.call, f.nth, f.dos_error);
    else if (f.space == 0) pc.m.test.fail(f.call, f.nth, f.dos_error);
    if (f.space && !f.after_game) pc.m.test.limit_space(f.space);

    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(row_text(pc.m, 1).substr(0, 50), "   A file necessary to run the program is missing.");
    EXPECT_EQ(error_state().code, f.code);
    EXPECT_EQ(error_state().file, 1);
    EXPECT_EQ(game_ran, f.after_game);
    // The file holds what the last whole rewrite gave it, and no temporary file is left.
    EXPECT_EQ(read_file("QTV.DAT"), f.after_game ? marked : original);
    EXPECT_FALSE(file_exists("QTV.$$$"));
    // Num Lock is not restored on a failure.
    EXPECT_EQ(state_of(pc.m).read(0x40, 0x17), 0x00);
    EXPECT_NE(pc.m.cell_character(0, 0), '!');
}

INSTANTIATE_TEST_SUITE_P(
    Points, RewriteFailures,
    ::testing::Values(
        RewriteFailure{"OpenDenied", Call::open_file, 1, dos_error_access_denied, 0, error_denied_access, false},
        RewriteFailure{"SecondOpenInvalidAccess", Call::open_file, 2, dos_error_invalid_access_code, 0, error_disk,
                       true},
        RewriteFailure{"WritesFail", Call::write_file, 1, 0x1D, 0, error_fatal_network, false, true},
        RewriteFailure{"DiskFull", Call::write_file, 0, 0, 100, error_disk_full, false},
        RewriteFailure{"ReplaceFails", Call::replace_file, 1, dos_error_access_denied, 0, error_denied_access, false},
        RewriteFailure{"SecondOpenDenied", Call::open_file, 2, dos_error_access_denied, 0, error_denied_access, true},
        RewriteFailure{"SecondReplaceFails", Call::replace_file, 2, dos_error_access_denied, 0, error_denied_access,
                       true}),
    [](const auto& info) { return info.param.name; });

// A temporary file that cannot be made or written whole: QTV.DAT is
// rewritten in place, in one write from its start and a cut, and the run
// goes on.
struct UnmadeTemporary {
    std::string name;
    unsigned nth;  // the rewrite that fails: 1 before the game, 2 after it
    uint16_t dos_error;
    Call call = Call::create_new_file;  // QTV.$$$'s create, write or close
    bool disk_full = false;             // instead of the fault: no room beyond the files' ends
};

class UnmadeTemporaries : public ::testing::TestWithParam<UnmadeTemporary> {
protected:
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_P(UnmadeTemporaries, RewriteQtvDatInPlace) {
    const UnmadeTemporary& f = GetParam();
    // Longer than the new contents: the cut must shorten it.
    write_file("QTV.DAT", original + std::string(300, '\x1A'));
    write_file("QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07");
    struct stat before;
    ASSERT_EQ(stat("QTV.DAT", &before), 0);
    std::string during_game;
    struct stat game;
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        during_game = read_file("QTV.DAT");
        EXPECT_EQ(stat("QTV.DAT", &game), 0);
        return 0;
    };
    pc.type(" ");
    // The disk full for one rewrite: before the game, or from the game on.
    if (f.disk_full && f.nth == 1) pc.m.test.limit_space(0);
    if (f.disk_full)
        pc.hooks.execute = [&, game = pc.hooks.execute](const std::string& p, const std::vector<std::string>& a) {
            pc.m.test.limit_space(f.nth == 1 ? 1u << 20 : 0);
            return game(p, a);
        };
    if (!f.disk_full) pc.m.test.fail(f.call, f.nth, f.dos_error);
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(error_state().code, error_none);
    EXPECT_EQ(pc.m.cell_character(0, 0), '!') << "the run reached the closing screen";
    std::string unmarked = marked;
    unmarked[6] = '0';
    EXPECT_EQ(during_game, marked);
    EXPECT_EQ(read_file("QTV.DAT"), unmarked);
    EXPECT_FALSE(file_exists("QTV.$$$"));
    struct stat after;
    ASSERT_EQ(stat("QTV.DAT", &after), 0);
    // The rewrite in place keeps the file itself; the other one replaces it.
    EXPECT_EQ(game.st_ino == before.st_ino, f.nth == 1);
    EXPECT_EQ(after.st_ino == game.st_ino, f.nth == 2);
    // One write of the whole contents, then one of 0 bytes.
    const auto& calls = pc.m.test.calls();
    size_t cut = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].call == Call::write_file && calls[i].arguments.at(1) == 0) {
            ++cut;
            ASSERT_GT(i, 0u);
            EXPECT_EQ(calls[i - 1].call, Call::write_file) << ::testing::PrintToString(calls[i - 1]);
            EXPECT_EQ(calls[i - 1].arguments.at(1), 0x80u) << ::testing::PrintToString(calls[i - 1]);
        }
    EXPECT_EQ(cut, 1u);
}

INSTANTIATE_TEST_SUITE_P(Points, UnmadeTemporaries,
                         ::testing::Values(UnmadeTemporary{"CreateDenied", 1, dos_error_access_denied},
                                           UnmadeTemporary{"NoFreeHandle", 1, dos_error_too_many_open_files},
                                           UnmadeTemporary{"SecondCreateDenied", 2, dos_error_access_denied},
                                           UnmadeTemporary{"WriteFails", 1, 0x1D, Call::write_file},
                                           UnmadeTemporary{"SecondWriteFails", 2, 0x1D, Call::write_file},
                                           UnmadeTemporary{"CloseFails", 1, dos_error_invalid_handle, Call::close_file},
                                           UnmadeTemporary{"DiskFull", 1, 0, Call::write_file, true},
                                           UnmadeTemporary{"SecondDiskFull", 2, 0, Call::write_file, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

TEST(RewriteFailure, KeepsTheTemporaryFileWhenAFailedReplaceHasTakenQtvDatAlready) {
    // As when DOS has deleted QTV.DAT and then fails to rename the new file in its place.
    TemporaryDirectory directory;
    VirtualPc pc;
    write_file("QTV.DAT", original);
    pc.type(" ");
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        std::filesystem::remove("QTV.DAT");
        pc.m.test.fail(Call::replace_file, 1, dos_error_access_denied);
        return 0;
    };
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(row_text(pc.m, 1).substr(0, 50), "   A file necessary to run the program is missing.");
    EXPECT_FALSE(file_exists("QTV.DAT"));
    std::string unmarked = marked;
    unmarked[6] = '0';
    EXPECT_EQ(read_file("QTV.$$$"), unmarked);
}

}  // namespace

namespace {

TEST(RewriteFailure, AnotherWriterThatKeepsQtvDatTooLongEndsTheRunWithTheFileUntouched) {
    TemporaryDirectory directory;
    VirtualPc pc;
    write_file("QTV.DAT", original);
    pc.type(" ");
    state_of(pc.m).files.lock_wait_ms = 20;
    int other = ::open("QTV.DAT", O_RDWR);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(pc.run(), 0);
    ::close(other);
    EXPECT_EQ(row_text(pc.m, 1).substr(0, 50), "   A file necessary to run the program is missing.");
    EXPECT_TRUE(pc.children.empty()) << "the game must not run";
    EXPECT_EQ(read_file("QTV.DAT"), original);
    EXPECT_FALSE(file_exists("QTV.$$$"));
}

}  // namespace
