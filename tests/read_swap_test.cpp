// A co-user who owns the game directory swaps QTV.DAT for a file of their own
// between the launcher's read of it and its first rewrite: what was read from
// one file is never written into another. Once at the moment itself, through
// the test interface's hook, and then free-running against the real program
// in a directory of 100,000 files, where every look-up of a name spelt in
// another case lists the whole directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "virtual_pc_fixture.h"

namespace {

namespace fs = std::filesystem;
using virtual_pc::Call;

const std::string secret = "APIKEY=S3CR3T-0042\r\n 0 \r\n 7 \r\n";  // a whole launch state, so a load goes on
const std::string own = "MINE\r\n 0 \r\n 7 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07";

std::error_code ignored_error;

bool holds_secret(const fs::path& file) { return read_file(file).find("S3CR3T") != std::string::npos; }

enum class Dat { link_out, in_directory };

struct SwapAtTheRead {
    const char* name;
    Dat dat;
    uint8_t dos_version;  // 2: the rewrite in place
};

class SwapAtTheReads : public ::testing::TestWithParam<SwapAtTheRead> {};

// The swap comes just before the first file call after QTV.DAT's read, at the
// moment the first rewrite begins; the co-user's own file then takes the name.
TEST_P(SwapAtTheReads, NothingReadIsWrittenIntoTheCoUsersFile) {
    const SwapAtTheRead& c = GetParam();
    TemporaryDirectory top;
    const fs::path game = fs::path(top.path()) / "GAME", world = fs::path(top.path()) / "WORLD";
    fs::create_directories(game);
    fs::create_directories(world);
    write_file(world / "SECRET.DAT", secret);
    ASSERT_EQ(chmod((world / "SECRET.DAT").c_str(), 0600), 0);
    if (c.dat == Dat::link_out) fs::create_symlink("../WORLD/SECRET.DAT", game / "QTV.DAT");
    else write_file(game / "QTV.DAT", secret);
    write_file(game / "QTV.SCR", closing_image);
    write_file(game / "OWN.DAT", own);
    ASSERT_EQ(chdir(game.c_str()), 0);
    bool read = false, swapped = false, game_ran = false;
    std::string own_at_the_game, read_at_the_game;
    {
        virtual_pc::MachineConfig config;
        config.dos_version_major = c.dos_version;
        VirtualPc pc(config);
        pc.type(" ");
        pc.m.test.before_call = [&](Call call) {
            if (read && !swapped) {
                swapped = true;
                fs::rename(game / "QTV.DAT", game / "READ.DAT");
                fs::rename(game / "OWN.DAT", game / "QTV.DAT");
            }
            read = read || call == Call::read_file;
        };
        pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
            game_ran = true;
            own_at_the_game = read_file(game / "QTV.DAT");
            read_at_the_game = read_file(game / "READ.DAT");
            return 0;
        };
        EXPECT_EQ(pc.run(), 0);
        if (c.dat == Dat::link_out || c.dos_version >= 3) {
            EXPECT_EQ(row_text(pc.m, 1).substr(0, 50), "   A file necessary to run the program is missing.");
        }
    }
    EXPECT_EQ(read_file(world / "SECRET.DAT"), secret);
    if (c.dat == Dat::link_out) {
        // Refused at the read, as its rewrite would be: never read at all.
        EXPECT_FALSE(read);
        for (const auto& e : fs::directory_iterator(game))
            if (!fs::is_symlink(e.path())) {
                EXPECT_FALSE(holds_secret(e.path())) << e.path().filename();
            }
        return;
    }
    ASSERT_TRUE(swapped);
    if (c.dos_version >= 3) {
        // The replace finds the name no longer on the file it holds: refused,
        // before the game, and the file that was read is as it was.
        EXPECT_FALSE(game_ran);
        EXPECT_EQ(read_file(game / "QTV.DAT"), own) << "the co-user's file is theirs";
        EXPECT_EQ(read_file(game / "READ.DAT"), secret);
        EXPECT_FALSE(fs::exists(game / "QTV.$$$"));
    } else {
        // Rewritten in place through the handle of the read. The rewrite after
        // the game opens QTV.DAT anew and takes the file there then, as it
        // takes one that a second launcher put in place.
        ASSERT_TRUE(game_ran);
        EXPECT_EQ(own_at_the_game, own) << "the co-user's file is theirs";
        EXPECT_EQ(read_at_the_game.substr(0, 25), "APIKEY=S3CR3T-0042\r\n 1 \r\n");
    }
    ASSERT_EQ(chdir(top.path().c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwapAtTheReads,
                         ::testing::Values(SwapAtTheRead{"LinkOutReplaced", Dat::link_out, 5},
                                           SwapAtTheRead{"LinkOutInPlace", Dat::link_out, 2},
                                           SwapAtTheRead{"FileReplaced", Dat::in_directory, 5},
                                           SwapAtTheRead{"FileInPlace", Dat::in_directory, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real program, run by root, against a co-user who swaps the link
// qtv.dat (to a root-only file outside) and a file of their own, as fast as
// they can, in a directory of 100,000 files.
TEST(SwapAtTheRead, FreeRunningInAHugeDirectoryNeverLeaks) {
    constexpr int runs = 20;
    constexpr int files = 100000;
    TemporaryDirectory top;
    const fs::path game = fs::path(top.path()) / "GAME", world = fs::path(top.path()) / "WORLD";
    fs::create_directories(game);
    fs::create_directories(world);
    write_file(world / "SECRET.DAT", secret);
    ASSERT_EQ(chmod((world / "SECRET.DAT").c_str(), 0600), 0);
    write_file(game / "QTV.SCR", closing_image);
    write_file(fs::path(top.path()) / "keys", " ");
    for (int i = 0; i < files; ++i) {
        int fd = ::open((game / ("F" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    // The co-user keeps every file of theirs that has been qtv.dat, to look into afterwards.
    fs::create_directories(game / "KEPT");
    std::atomic<bool> stop{false};
    std::atomic<unsigned> swaps{0};
    std::thread co_user([&] {
        const fs::path name = game / "qtv.dat", link = game / "link.tmp", mine = game / "mine.tmp";
        for (bool to_link = true; !stop; to_link = !to_link) {
            std::error_code ignored;
            if (to_link) {
                fs::rename(name, game / "KEPT" / std::to_string(swaps), ignored);
                fs::create_symlink("../WORLD/SECRET.DAT", link, ignored);
            } else {
                write_file(mine, own);
            }
            fs::rename(to_link ? link : mine, name, ignored);
            ++swaps;
        }
    });
    unsigned exited = 0;
    for (int run = 0; run < runs; ++run) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, (fs::path(top.path()) / "keys").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, game.c_str());
        std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
        char* argv[] = {qtv.data(), nullptr};
        std::string comspec = "COMSPEC=/bin/true";
        char* envp[] = {comspec.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, qtv.c_str(), &actions, nullptr, argv, envp), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exited += WIFEXITED(status);
    }
    stop = true;
    co_user.join();
    // Every file the directory holds or held under the co-user's names.
    unsigned leaks = 0, looked_at = 0;
    for (const fs::path& d : {game, game / "KEPT"})
        for (const auto& e : fs::directory_iterator(d)) {
            // The co-user's links lead to the outside file itself: only files count.
            if (e.symlink_status(ignored_error).type() != fs::file_type::regular) continue;
            if (e.path().filename().string()[0] == 'F') continue;
            ++looked_at;
            leaks += holds_secret(e.path());
        }
    EXPECT_EQ(read_file(world / "SECRET.DAT"), secret);
    EXPECT_EQ(leaks, 0u);
    EXPECT_EQ(exited, unsigned(runs));
    EXPECT_GT(looked_at, unsigned(runs)) << "the co-user swapped during the runs";
    std::printf(
        "swap at the read: %d free-running runs by root in a directory of %d files, %u swaps of the link "
        "qtv.dat and a co-user's file, %u files looked into; %u leaks of the outside file\n",
        runs, files, swaps.load(), looked_at, leaks);
}

}  // namespace
