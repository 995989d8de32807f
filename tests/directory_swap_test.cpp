// A co-user who may write the game directory's parent (or the directory)
// swaps a directory for a link to another at the moment before a file call:
// nothing outside the game directory is written, whatever was checked
// before. The swap runs in the test interface's hook, so every run meets it
// at the same point; each case runs with openat2's RESOLVE_BENEATH and with
// the check of the opened descriptor that older kernels get.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "virtual_pc_fixture.h"

namespace {

namespace fs = std::filesystem;
using virtual_pc::Call;
using virtual_pc::PlatformCall;

const std::string original = "ABC\r\n 0 \r\n 252 \r\n";
const std::string victim = "VICTIM\r\n 5 \r\n 7 \r\n";  // a whole launch state, so a load through it would go on

enum class Swap { game_directory, subdirectory };

struct SwapCase {
    std::string name;
    std::string link_target;  // QTV.DAT is a link to this file in GAME/
    Call before;              // the swap comes just before this call's use...
    unsigned nth;             // ...number nth
    Swap swap;
    bool finishes;  // the run reaches the closing screen
};

const SwapCase swap_cases[] = {
    // The rename replaces the file QTV.DAT leads to, in the directory held open.
    {"the game directory before the replace", "REAL.DAT", Call::replace_file, 1, Swap::game_directory, true},
    {"the game directory before the second replace", "REAL.DAT", Call::replace_file, 2, Swap::game_directory, true},
    // A link into a subdirectory is rewritten in place, through the directory held open.
    {"the game directory before the second rewrite's open", "SUB/REAL.DAT", Call::open_file, 2, Swap::game_directory,
     true},
    // A subdirectory that now leads out makes QTV.DAT a file outside: read-only.
    {"a subdirectory before the second rewrite's open", "SUB/REAL.DAT", Call::open_file, 2, Swap::subdirectory, false},
    {"a subdirectory before the load", "SUB/REAL.DAT", Call::open_file, 1, Swap::subdirectory, false},
};

struct SwapOutcome {
    bool outside_written = false, finished = false;
};

SwapOutcome swap_during_a_run(const SwapCase& c, bool beneath) {
    SwapOutcome o;
    TemporaryDirectory top;
    fs::path base = top.path(), game = base / "GAME", other = base / "OTHER";
    for (const fs::path& d : {game / "SUB", other / "SUB"}) fs::create_directories(d);
    write_file(game / c.link_target, original);
    fs::create_symlink(c.link_target, game / "QTV.DAT");
    write_file(game / "QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07");
    write_file(other / "REAL.DAT", victim);
    write_file(other / "SUB" / "REAL.DAT", victim);
    EXPECT_EQ(chdir(game.c_str()), 0);
    {
        VirtualPc pc;
        state_of(pc.m).files.resolve_beneath = beneath;
        pc.type(" ");
        unsigned uses = 0;
        bool swapped = false;
        pc.m.test.before_call = [&](Call call) {
            if (call != c.before || ++uses != c.nth) return;
            swapped = true;
            if (c.swap == Swap::game_directory) {
                fs::rename(game, base / "GAME.OLD");
                fs::create_directory_symlink("OTHER", game);
            } else {
                fs::rename(game / "SUB", game / "SUB.OLD");
                fs::create_directory_symlink("../OTHER/SUB", game / "SUB");
            }
        };
        EXPECT_EQ(pc.run(), 0);
        EXPECT_TRUE(swapped);
        o.outside_written = read_file(other / "REAL.DAT") != victim ||
                            read_file(other / "SUB" / "REAL.DAT") != victim ||
                            std::distance(fs::directory_iterator(other), {}) != 2;
        o.finished = pc.m.cell_character(0, 0) == '!';
        EXPECT_EQ(o.finished, c.finishes) << row_text(pc.m, 1);
    }
    // The game directory itself got the rewrite, where it still leads.
    fs::path held = c.swap == Swap::game_directory ? base / "GAME.OLD" : game;
    if (c.finishes) {
        std::string kept = read_file(held / c.link_target);
        EXPECT_EQ(kept.substr(0, 12), "ABC\r\n 0 \r\n 2") << kept;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(held / "QTV.$$$")));
    EXPECT_EQ(chdir(top.path().c_str()), 0);
    return o;
}

TEST(DirectorySwaps, NeverLeadTheRewriteOutOfTheGameDirectory) {
    int runs = 0, outside = 0, finished = 0;
    for (const SwapCase& c : swap_cases)
        for (bool beneath : {true, false}) {
            SCOPED_TRACE(c.name + (beneath ? ", openat2" : ", the descriptor checked"));
            SwapOutcome o = swap_during_a_run(c, beneath);
            EXPECT_FALSE(o.outside_written) << "a file outside the game directory was written";
            ++runs;
            outside += o.outside_written;
            finished += o.finished;
        }
    std::printf(
        "directory swaps: %zu moments, links followed by openat2 and by a descriptor check, %d runs: "
        "outside written %d, rewritten in the directory held open %d, refused %d\n",
        std::size(swap_cases), runs, outside, finished, runs - finished);
}

}  // namespace

namespace {

// Another program holds QTV.DAT while the launcher waits to keep writers
// out; what it does meanwhile, and a break, decide what the wait gives.
class LockWait : public ::testing::Test {
protected:
    LockWait() {
        write_file("QTV.DAT", original);
        write_file("QTV.SCR", std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07");
        pc.type(" ");
    }
    // Holds QTV.DAT from the launcher's first open on (the read's, which
    // keeps the file for the first rewrite), for `held_ms`, running
    // `meanwhile` after 50 ms.
    void hold_at_the_rewrite(int held_ms, std::function<void()> meanwhile) {
        pc.m.test.before_call = [this, held_ms, meanwhile](Call call) {
            if (call != Call::open_file || ++opens != 1) return;
            int fd = ::open("QTV.DAT", O_RDWR);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            holder = std::thread([fd, held_ms, meanwhile] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                meanwhile();
                std::this_thread::sleep_for(std::chrono::milliseconds(held_ms - 50));
                ::close(fd);
            });
        };
    }
    ~LockWait() override {
        if (holder.joinable()) holder.join();
    }
    TemporaryDirectory directory;
    VirtualPc pc;
    unsigned opens = 0;
    std::thread holder;
};

TEST_F(LockWait, TakesTheVerdictOfTheFreshResolutionOnceTheFileIsFree) {
    // Made read-only while the launcher waited: as DOS refuses a read-only file, so does the open.
    hold_at_the_rewrite(200, [] { chmod("QTV.DAT", 0444); });
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(row_text(pc.m, 1).substr(0, 50), "   A file necessary to run the program is missing.");
    EXPECT_EQ(read_file("QTV.DAT"), original);
    EXPECT_TRUE(pc.children.empty());
}

TEST_F(LockWait, EndsAtOnceOnABreak) {
    // Held for less than the wait: had the break waited, the open would have
    // returned, with the handle once the holder let go.
    hold_at_the_rewrite(300, [this] { state_of(pc.m).break_requested = 1; });
    pc.run();
    std::vector<PlatformCall> opens = pc.m.test.calls_of(Call::open_file);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].result, 0u) << "the break waited for the lock";
    EXPECT_FALSE(opens[0].carry);
    EXPECT_GT(pc.m.test.count(Call::dos_break), 0u);
    EXPECT_EQ(read_file("QTV.DAT"), original);
    EXPECT_TRUE(pc.children.empty());
}

}  // namespace
