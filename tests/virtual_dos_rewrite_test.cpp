// The virtual DOS's services for a safe rewrite: links that never lead a
// write out of the directory, create-new, the replace that keeps the file
// what it was, and the open that keeps other writers out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dos_files.h"
#include "platform/file_replace.h"
#include "virtual_pc_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace virtual_pc;

constexpr uint8_t read_only_access = 0x00;
constexpr uint8_t read_write_deny_none = 0x42;
constexpr uint8_t read_write_deny_write = 0x22;
constexpr uint16_t archive = 0x20;

// The game directory is GAME/ inside the temporary directory; WORLD.DAT lies outside it.
class VirtualDosRewrite : public ::testing::Test {
protected:
    VirtualDosRewrite() {
        fs::create_directory("GAME");
        write_file("WORLD.DAT", "outside");
        if (chdir("GAME") != 0) std::abort();
    }
    ~VirtualDosRewrite() override {
        if (chdir("..") != 0) std::abort();
    }
    static ino_t inode(const std::string& name) {
        struct stat st {};
        stat(name.c_str(), &st);
        return st.st_ino;
    }
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_F(VirtualDosRewrite, ALinkOutOfTheDirectoryIsReadButNeverWrittenThrough) {
    fs::create_symlink("../WORLD.DAT", "OUT.DAT");
    uint16_t handle = dos_open_file("OUT.DAT", read_only_access).ax;
    char bytes[8] = {};
    EXPECT_EQ(dos_read_file(handle, bytes, 7).ax, 7);
    EXPECT_EQ(std::string(bytes), "outside");
    dos_close_file(handle);
    for (uint8_t access : {uint8_t(0x01), uint8_t(0x02), read_write_deny_none, read_write_deny_write})
        EXPECT_EQ(dos_open_file("OUT.DAT", access).ax, dos_error_access_denied) << int(access);
    EXPECT_EQ(dos_create_file("OUT.DAT", archive).ax, dos_error_access_denied);
    EXPECT_EQ(dos_delete_file("OUT.DAT").ax, dos_error_access_denied);
    EXPECT_EQ(read_file("../WORLD.DAT"), "outside");
    EXPECT_TRUE(fs::is_symlink("OUT.DAT"));
}

TEST_F(VirtualDosRewrite, ADanglingLinkIsNeverFollowedToMakeAFile) {
    fs::create_symlink("../NEW.DAT", "NEW.DAT");
    // An entry that cannot be opened, not a missing file for the launcher to make.
    EXPECT_EQ(dos_open_file("NEW.DAT", read_write_deny_none).ax, dos_error_access_denied);
    EXPECT_EQ(dos_create_file("NEW.DAT", archive).ax, dos_error_access_denied);
    EXPECT_EQ(dos_create_new_file("NEW.DAT", archive, 0).ax, dos_error_file_exists);
    EXPECT_FALSE(fs::exists("../NEW.DAT"));
}

TEST_F(VirtualDosRewrite, ALinkToAFileInsideLeadsToThatFile) {
    write_file("REAL.DAT", "real");
    fs::create_symlink("REAL.DAT", "LINK.DAT");
    DosResult r = dos_create_file("LINK.DAT", archive);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(dos_write_file(r.ax, "new", 3).ax, 3);
    dos_close_file(r.ax);
    EXPECT_EQ(read_file("REAL.DAT"), "new");
    EXPECT_TRUE(fs::is_symlink("LINK.DAT"));

    // The replace renames over the target, and the link stays one.
    uint16_t held = dos_open_file("LINK.DAT", read_write_deny_write).ax;
    DosResult made = dos_create_new_file("LINK.$$$", archive, held);
    ASSERT_FALSE(made.carry);
    dos_write_file(made.ax, "renamed", 7);
    dos_close_file(made.ax);
    EXPECT_FALSE(replace_file("LINK.$$$", "LINK.DAT", held).carry);
    EXPECT_EQ(read_file("REAL.DAT"), "renamed");
    EXPECT_TRUE(fs::is_symlink("LINK.DAT"));
    EXPECT_EQ(state_of(pc.m).files.file(held), nullptr) << "the held handle was closed";
}

TEST_F(VirtualDosRewrite, WritePermissionIsWhatTheSystemGivesTheRunningUser) {
    write_file("NONE.DAT", "x");
    chmod("NONE.DAT", 0444);
    EXPECT_EQ(dos_open_file("NONE.DAT", read_write_deny_none).ax, dos_error_access_denied)
        << "no write bit at all is read-only, for root too";
    write_file("GROUP.DAT", "x");
    chmod("GROUP.DAT", 0464);
    bool may_write = access("GROUP.DAT", W_OK) == 0;
    DosResult r = dos_open_file("GROUP.DAT", read_write_deny_none);
    EXPECT_EQ(r.carry, !may_write) << "only the group may write, which the running user "
                                   << (may_write ? "may" : "may not");
}

TEST_F(VirtualDosRewrite, CreateNewRefusesANameThatIsTaken) {
    write_file("A.DAT", "kept");
    fs::create_directory("B.DAT");
    for (const char* name : {"A.DAT", "a.dat", "B.DAT"})
        EXPECT_EQ(dos_create_new_file(name, archive, 0).ax, dos_error_file_exists) << name;
    EXPECT_EQ(read_file("A.DAT"), "kept");
}

TEST_F(VirtualDosRewrite, TheNewFileTakesTheModeOfTheOneItReplacesWhateverTheUmask) {
    write_file("QTV.DAT", "old");
    chmod("QTV.DAT", 0640);
    mode_t previous = umask(0277);
    uint16_t held = dos_open_file("QTV.DAT", read_write_deny_write).ax;
    DosResult made = dos_create_new_file("QTV.$$$", archive, held);
    umask(previous);
    ASSERT_FALSE(made.carry);
    struct stat st;
    ASSERT_EQ(stat("QTV.$$$", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    dos_close_file(made.ax);
    dos_close_file(held);
}

TEST_F(VirtualDosRewrite, ACreateForAFileWithAHardLinkIsRefusedSoThatItIsRewrittenInPlace) {
    write_file("QTV.DAT", "old");
    fs::create_hard_link("QTV.DAT", "../SAVED.DAT");
    uint16_t held = dos_open_file("QTV.DAT", read_write_deny_write).ax;
    EXPECT_EQ(dos_create_new_file("QTV.$$$", archive, held).ax, dos_error_access_denied);
    EXPECT_FALSE(fs::exists("QTV.$$$"));
    dos_close_file(held);
}

TEST_F(VirtualDosRewrite, DeleteRemovesOnlyAFileNeverALinkOrADirectory) {
    write_file("FILE.$$$", "stale");
    fs::create_symlink("FILE.$$$", "LINK.$$$");
    fs::create_directory("DIR.$$$");
    EXPECT_EQ(dos_delete_file("LINK.$$$").ax, dos_error_access_denied);
    EXPECT_EQ(dos_delete_file("DIR.$$$").ax, dos_error_access_denied);
    EXPECT_TRUE(fs::is_symlink("LINK.$$$"));
    EXPECT_FALSE(dos_delete_file("FILE.$$$").carry);
    EXPECT_FALSE(fs::exists("FILE.$$$"));
}

TEST_F(VirtualDosRewrite, AnOpenThatKeepsWritersOutWaitsForTheOneThatHasTheFile) {
    write_file("QTV.DAT", "x");
    state_of(pc.m).files.lock_wait_ms = 2000;
    int other = ::open("QTV.DAT", O_RDWR);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    std::atomic<bool> released{false};
    std::thread release([other, &released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
        ::close(other);
    });
    DosResult r = dos_open_file("QTV.DAT", read_write_deny_write);
    bool waited_for_release = released;
    release.join();
    EXPECT_FALSE(r.carry);
    EXPECT_TRUE(waited_for_release) << "the open returned while another held the file";
    // A second such open waits for this one, and gives up after the wait.
    state_of(pc.m).files.lock_wait_ms = 30;
    EXPECT_EQ(dos_open_file("QTV.DAT", read_write_deny_write).ax, dos_error_sharing_violation);
    EXPECT_FALSE(dos_open_file("QTV.DAT", read_write_deny_none).carry) << "an open that shares waits for nothing";
}

TEST_F(VirtualDosRewrite, AnOpenThatWaitedTakesTheFileNowUnderTheName) {
    write_file("QTV.DAT", "old");
    int other = ::open("QTV.DAT", O_RDWR);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    // The holder replaces the file by a rename, then lets go of the old one.
    std::thread replace([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        write_file("NEW.TMP", "new");
        fs::rename("NEW.TMP", "QTV.DAT");
        ::close(other);
    });
    DosResult r = dos_open_file("QTV.DAT", read_write_deny_write);
    replace.join();
    ASSERT_FALSE(r.carry);
    char bytes[4] = {};
    EXPECT_EQ(dos_read_file(r.ax, bytes, 3).ax, 3);
    EXPECT_EQ(std::string(bytes), "new");
}

}  // namespace
