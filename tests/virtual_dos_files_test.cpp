// The virtual DOS's file services over the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_replace.h"
#include "platform/virtual/dos_file_system.h"
#include "virtual_pc_fixture.h"

namespace {

using namespace virtual_pc;

constexpr uint8_t read_deny_none = 0x40;
constexpr uint8_t read_write_deny_none = 0x42;
constexpr uint16_t archive = 0x20;

class VirtualDosFiles : public ::testing::Test {
protected:
    std::string read_handle(uint16_t handle, uint16_t count) {
        std::string bytes(count, '\0');
        DosResult r = dos_read_file(handle, bytes.data(), count);
        EXPECT_FALSE(r.carry);
        bytes.resize(r.carry ? 0 : r.ax);
        return bytes;
    }
    uint16_t open(const char* name, uint8_t access = read_deny_none) {
        DosResult r = dos_open_file(name, access);
        EXPECT_FALSE(r.carry) << name << " error " << r.ax;
        return r.ax;
    }
    static void make_read_only(const std::string& name) { chmod(name.c_str(), 0444); }

    TemporaryDirectory directory;
    VirtualPc pc;
};

struct LookupCase {
    std::vector<std::string> host_files;  // each holds its own name
    std::string dos_name;
    std::string found;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.dos_name << " -> " << c.found; }

class CaseInsensitiveLookup : public VirtualDosFiles, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CaseInsensitiveLookup, FindsTheExactSpellingFirstElseTheFirstInOrder) {
    for (auto& f : GetParam().host_files) write_file(f, f);
    uint16_t handle = open(GetParam().dos_name.c_str());
    EXPECT_EQ(read_handle(handle, 64), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseInsensitiveLookup,
                         ::testing::Values(LookupCase{{"qtv.dat"}, "QTV.DAT", "qtv.dat"},
                                           LookupCase{{"Qtv.Dat"}, "QTV.DAT", "Qtv.Dat"},
                                           LookupCase{{"qtv.dat", "QTV.DAT"}, "QTV.DAT", "QTV.DAT"},
                                           LookupCase{{"qtv.dat", "Qtv.dat"}, "QTV.DAT", "Qtv.dat"},
                                           LookupCase{{"klep1"}, "KLEP1.", "klep1"}));

TEST_F(VirtualDosFiles, CreateOverADifferentSpellingReplacesThatFile) {
    write_file("qtv.dat", "old contents");
    DosResult r = dos_create_file("QTV.DAT", archive);
    ASSERT_FALSE(r.carry);
    dos_write_file(r.ax, "new", 3);
    dos_close_file(r.ax);
    EXPECT_EQ(read_file("qtv.dat"), "new");
    EXPECT_FALSE(file_exists("QTV.DAT")) << "no second spelling beside it";
}

TEST_F(VirtualDosFiles, BadNamesAreRefusedAndNeverReachOutsideTheDirectory) {
    ASSERT_EQ(mkdir("game", 0755), 0);
    ASSERT_EQ(chdir("game"), 0);
    write_file("../X", "outside");
    write_file("../B", "outside");
    const char* names[] = {"../X", "..\\X", "A/B", "C:X", "*",   "?.DAT", "A.B.C", "ABCDEFGHI", "A.BCDE", "",
                           ".",    "..",    "A B", "A|B", "A+B", "A\tB",  "A=B",   "[A]",       ".DAT"};
    for (const char* name : names) {
        DosResult open_result = dos_open_file(name, 0x00);
        EXPECT_TRUE(open_result.carry) << name;
        EXPECT_EQ(open_result.ax, dos_error_path_not_found) << name;
        DosResult create_result = dos_create_file(name, archive);
        EXPECT_TRUE(create_result.carry) << name;
        EXPECT_EQ(create_result.ax, dos_error_path_not_found) << name;
        EXPECT_EQ(dos_delete_file(name).ax, dos_error_path_not_found) << name;
    }
    EXPECT_EQ(replace_file("A.TMP", "../X", 0).ax, dos_error_path_not_found);
    EXPECT_EQ(read_file("../X"), "outside");
    EXPECT_EQ(read_file("../B"), "outside");
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) entries += e.exists();
    EXPECT_EQ(entries, 0u) << "nothing was created in the game directory";
    ASSERT_EQ(chdir(".."), 0);
}

TEST_F(VirtualDosFiles, AReadOnlyFileIsOnlyOpenedForReadingEvenForRoot) {
    write_file("RO.DAT", "kept");
    make_read_only("RO.DAT");
    for (uint8_t access : {uint8_t(0x01), uint8_t(0x02), uint8_t(0x41), uint8_t(0x42)}) {
        DosResult r = dos_open_file("RO.DAT", access);
        EXPECT_TRUE(r.carry) << int(access);
        EXPECT_EQ(r.ax, dos_error_access_denied) << int(access);
    }
    EXPECT_EQ(dos_create_file("ro.dat", archive).ax, dos_error_access_denied);
    EXPECT_EQ(dos_delete_file("RO.DAT").ax, dos_error_access_denied);
    write_file("NEW.TMP", "replacement");
    DosResult replaced = replace_file("NEW.TMP", "RO.DAT", 0);
    EXPECT_TRUE(replaced.carry);
    EXPECT_EQ(replaced.ax, dos_error_access_denied);
    EXPECT_EQ(read_file("RO.DAT"), "kept");
    EXPECT_EQ(read_file("NEW.TMP"), "replacement");

    uint16_t handle = open("RO.DAT", 0x00);
    EXPECT_EQ(read_handle(handle, 16), "kept");
    DosResult write = dos_write_file(handle, "x", 1);
    EXPECT_TRUE(write.carry);
    EXPECT_EQ(write.ax, dos_error_access_denied);
}

TEST_F(VirtualDosFiles, ADirectoryIsNoFile) {
    ASSERT_EQ(mkdir("SUB", 0755), 0);
    EXPECT_EQ(dos_open_file("SUB", 0x00).ax, dos_error_access_denied);
    EXPECT_EQ(dos_create_file("sub", archive).ax, dos_error_access_denied);
    EXPECT_EQ(dos_delete_file("SUB").ax, dos_error_access_denied);
}

TEST_F(VirtualDosFiles, AccessCodesAsDosKnowsThem) {
    write_file("A.DAT", "abc");
    struct {
        uint8_t code;
        bool accepted;
    } cases[] = {{0x00, true}, {0x01, true},  {0x02, true},  {0x40, true},  {0x42, true},  {0x12, true},
                 {0x80, true}, {0x03, false}, {0x07, false}, {0x08, false}, {0x50, false}, {0x70, false}};
    for (auto c : cases) {
        DosResult r = dos_open_file("A.DAT", c.code);
        EXPECT_EQ(r.carry, !c.accepted) << int(c.code);
        if (r.carry) EXPECT_EQ(r.ax, dos_error_invalid_access_code) << int(c.code);
        else dos_close_file(r.ax);
    }
    uint16_t write_only = open("A.DAT", 0x01);
    char byte;
    DosResult r = dos_read_file(write_only, &byte, 1);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, dos_error_access_denied);
}

TEST_F(VirtualDosFiles, MissingFilesAreNotFound) {
    EXPECT_EQ(dos_open_file("NONE.DAT", 0x00).ax, dos_error_file_not_found);
    EXPECT_TRUE(dos_open_file("NONE.DAT", 0x00).carry);
    EXPECT_EQ(dos_delete_file("NONE.DAT").ax, dos_error_file_not_found);
    EXPECT_EQ(replace_file("NONE.DAT", "B.DAT", 0).ax, dos_error_file_not_found);
    EXPECT_FALSE(file_exists("B.DAT"));
}

TEST_F(VirtualDosFiles, HandlesAreNumberedFromFiveUpToTheLimit) {
    write_file("A.DAT", "a");
    state_of(pc.m).files.handle_limit = 3;
    EXPECT_EQ(open("A.DAT"), 5);
    EXPECT_EQ(open("A.DAT"), 6);
    EXPECT_EQ(open("A.DAT"), 7);
    DosResult full = dos_open_file("A.DAT", 0x00);
    EXPECT_TRUE(full.carry);
    EXPECT_EQ(full.ax, dos_error_too_many_open_files);
    EXPECT_EQ(dos_create_file("B.DAT", archive).ax, dos_error_too_many_open_files);
    EXPECT_FALSE(dos_close_file(6).carry);
    EXPECT_EQ(open("A.DAT"), 6);

    char byte;
    for (uint16_t bad : {uint16_t(0), uint16_t(4), uint16_t(8), uint16_t(0xFFFF)}) {
        EXPECT_EQ(dos_read_file(bad, &byte, 1).ax, dos_error_invalid_handle) << bad;
        EXPECT_EQ(dos_write_file(bad, &byte, 1).ax, dos_error_invalid_handle) << bad;
        EXPECT_EQ(dos_seek_from_start(bad, 0).ax, dos_error_invalid_handle) << bad;
        EXPECT_EQ(dos_close_file(bad).ax, dos_error_invalid_handle) << bad;
    }
    EXPECT_FALSE(dos_close_file(5).carry);
    EXPECT_EQ(dos_close_file(5).ax, dos_error_invalid_handle) << "a handle closes once";
}

TEST_F(VirtualDosFiles, ReadsSeeksAndWritesTheHostFile) {
    DosResult created = dos_create_file("DATA.BIN", archive);
    ASSERT_FALSE(created.carry);
    EXPECT_EQ(dos_write_file(created.ax, "0123456789", 10).ax, 10);
    dos_seek_from_start(created.ax, 4);
    EXPECT_EQ(dos_write_file(created.ax, "ab", 2).ax, 2);
    dos_seek_from_start(created.ax, 20);
    EXPECT_EQ(dos_write_file(created.ax, "z", 1).ax, 1);
    dos_close_file(created.ax);
    EXPECT_EQ(read_file("DATA.BIN"), std::string("0123ab6789") + std::string(10, '\0') + "z");

    uint16_t handle = open("data.bin", read_write_deny_none);
    dos_seek_from_start(handle, 2);
    EXPECT_EQ(read_handle(handle, 3), "23a");
    dos_seek_from_start(handle, 19);
    EXPECT_EQ(read_handle(handle, 128), std::string("\0z", 2)) << "a read at the end delivers what is there";
    EXPECT_EQ(read_handle(handle, 128), "");
    // A write of no bytes cuts the file at the position.
    dos_seek_from_start(handle, 6);
    EXPECT_FALSE(dos_write_file(handle, "", 0).carry);
    dos_close_file(handle);
    EXPECT_EQ(read_file("DATA.BIN"), "0123ab");
}

TEST_F(VirtualDosFiles, AFarReadGoesIntoVirtualMemory) {
    write_file("IMAGE.BIN", "\x11\x22\x33\x44");
    uint16_t handle = open("IMAGE.BIN");
    // Marks over all 8 requested bytes: the 4 beyond the file's end must keep theirs.
    for (uint16_t offset = 0x000E; offset < 0x0016; ++offset) state_of(pc.m).write(0x2000, offset, 0xEE);
    DosResult r = dos_read_file_far(handle, FarAddress{0x000E, 0x2000}, 8);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, 4);
    EXPECT_EQ(state_of(pc.m).read(0x2000, 0x000E), 0x11);
    EXPECT_EQ(state_of(pc.m).read(0x2000, 0x0010), 0x33);
    EXPECT_EQ(state_of(pc.m).read(0x2001, 0x0001), 0x44) << "the same linear address";
    for (uint16_t offset = 0x0012; offset < 0x0016; ++offset)
        EXPECT_EQ(state_of(pc.m).read(0x2000, offset), 0xEE) << "nothing beyond what was delivered, offset " << offset;
}

TEST_F(VirtualDosFiles, InjectedFaultsStrikeTheirUseOnly) {
    DosResult created = dos_create_file("OUT.DAT", archive);
    pc.m.test.fail(Call::write_file, 2, dos_error_write_fault);
    DosResult first = dos_write_file(created.ax, "aa", 2);
    DosResult second = dos_write_file(created.ax, "bb", 2);
    DosResult third = dos_write_file(created.ax, "cc", 2);
    EXPECT_FALSE(first.carry);
    EXPECT_TRUE(second.carry);
    EXPECT_EQ(second.ax, 0x1D);
    EXPECT_FALSE(third.carry);
    dos_close_file(created.ax);
    EXPECT_EQ(read_file("OUT.DAT"), "aacc");

    pc.m.test.fail(Call::open_file, 1, dos_error_access_denied);
    EXPECT_EQ(dos_open_file("OUT.DAT", 0x00).ax, dos_error_access_denied);
    uint16_t handle = open("OUT.DAT");
    pc.m.test.fail(Call::read_file, 1, dos_error_read_fault);
    char buffer[4];
    EXPECT_EQ(dos_read_file(handle, buffer, 4).ax, 0x1E);
    EXPECT_EQ(read_handle(handle, 4), "aacc") << "the failed read took nothing";
    pc.m.test.fail(Call::close_file, 1, dos_error_invalid_handle);
    EXPECT_TRUE(dos_close_file(handle).carry);
    pc.m.test.fail(Call::delete_file, 1, dos_error_access_denied);
    EXPECT_TRUE(dos_delete_file("OUT.DAT").carry);
    EXPECT_TRUE(file_exists("OUT.DAT"));
    pc.m.test.fail(Call::replace_file, 1, dos_error_access_denied);
    EXPECT_TRUE(replace_file("OUT.DAT", "NEW.DAT", 0).carry);
    EXPECT_FALSE(file_exists("NEW.DAT"));
}

TEST_F(VirtualDosFiles, AFullDiskGivesShortWrites) {
    DosResult created = dos_create_file("OUT.DAT", archive);
    pc.m.test.limit_space(10);
    DosResult first = dos_write_file(created.ax, "12345678", 8);
    DosResult second = dos_write_file(created.ax, "abcdefgh", 8);
    DosResult third = dos_write_file(created.ax, "ABCDEFGH", 8);
    EXPECT_FALSE(first.carry || second.carry || third.carry);
    EXPECT_EQ(first.ax, 8);
    EXPECT_EQ(second.ax, 2);
    EXPECT_EQ(third.ax, 0);
    dos_close_file(created.ax);
    EXPECT_EQ(read_file("OUT.DAT"), "12345678ab");
}

TEST_F(VirtualDosFiles, ReplaceRenamesOverTheTargetKeepingItsSpelling) {
    write_file("qtv.dat", "old");
    write_file("QTV.$$$", "new");
    EXPECT_FALSE(replace_file("QTV.$$$", "QTV.DAT", 0).carry);
    EXPECT_EQ(read_file("qtv.dat"), "new");
    EXPECT_FALSE(file_exists("QTV.$$$"));
    EXPECT_FALSE(file_exists("QTV.DAT"));

    write_file("A.TMP", "fresh");
    EXPECT_FALSE(replace_file("a.tmp", "B.DAT", 0).carry);
    EXPECT_EQ(read_file("B.DAT"), "fresh");
}

TEST_F(VirtualDosFiles, DeleteRemovesTheFileWhateverItsSpelling) {
    write_file("Qtv.$$$", "x");
    EXPECT_FALSE(dos_delete_file("QTV.$$$").carry);
    EXPECT_FALSE(file_exists("Qtv.$$$"));
}

TEST_F(VirtualDosFiles, ACreatedReadOnlyFileIsWrittenThroughItsHandle) {
    DosResult created = dos_create_file("RO.DAT", 0x21);
    ASSERT_FALSE(created.carry);
    EXPECT_EQ(dos_write_file(created.ax, "abc", 3).ax, 3);
    dos_close_file(created.ax);
    EXPECT_EQ(read_file("RO.DAT"), "abc");
    EXPECT_EQ(dos_open_file("RO.DAT", 0x02).ax, dos_error_access_denied);
}

TEST_F(VirtualDosFiles, CallsAreRecordedWithWhatTheyGaveBack) {
    write_file("QTV.DAT", "x");
    uint16_t handle = open("QTV.DAT", read_deny_none);
    char block[0x80];
    dos_seek_from_start(handle, 0x80);
    dos_read_file(handle, block, sizeof block);
    dos_read_file_far(handle, FarAddress{0x0010, 0x2000}, 4);
    dos_close_file(handle);
    pc.m.test.fail(Call::replace_file, 1, dos_error_access_denied);
    replace_file("QTV.DAT", "QTV.$$$", 0);
    EXPECT_EQ(pc.m.test.calls(), (std::vector<PlatformCall>{
                                     {Call::open_file, {0x40}, {"QTV.DAT"}, false, 0x0005},
                                     {Call::seek_from_start, {0x0005, 0x80}, {}, false, 0x80},
                                     {Call::read_file, {0x0005, 0x80}, {}, false, 0},
                                     {Call::read_file, {0x0005, 0x2000, 0x0010, 4}, {}, false, 0},
                                     {Call::close_file, {0x0005}, {}, false, 0},
                                     {Call::replace_file, {0}, {"QTV.DAT", "QTV.$$$"}, true, dos_error_access_denied},
                                 }));
}

}  // namespace

namespace {

// A FIFO, a device or a directory where a file was: every open gives 05h at
// once, whatever the access and sharing (a FIFO's open would wait for a
// writer or reader for ever).
TEST(VirtualDosFilesNotPlain, OpenAtOnceAndAreRefused) {
    TemporaryDirectory directory;
    VirtualPc pc;
    ASSERT_EQ(mkfifo("PIPE.DAT", 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", "DEV.DAT"), 0);
    alarm(20);  // a hang fails the test rather than stopping the suite
    for (const char* name : {"PIPE.DAT", "DEV.DAT"})
        for (uint8_t access : {0x00, 0x02, 0x40, 0x42, 0x22, 0x12}) {
            DosResult r = dos_open_file(name, access);
            EXPECT_TRUE(r.carry) << name << " access " << int(access);
            EXPECT_EQ(r.ax, dos_error_access_denied) << name << " access " << int(access);
        }
    DosResult created = dos_create_file("PIPE.DAT", archive);
    EXPECT_TRUE(created.carry);
    alarm(0);
}

// Where openat2 is missing, and for a read through a link that leads out,
// the name is resolved without opening anything; only a plain file is then
// opened, beneath the directory unless reading out is allowed. A FIFO is
// never opened at all, not even to be refused, as inotify would see.
TEST(VirtualDosFilesNotPlain, NeverOpenedOnTheWayToARefusal) {
    TemporaryDirectory directory;
    VirtualPc pc;
    state_of(pc.m).files.resolve_beneath = false;
    char pattern[] = "/tmp/qtv-outside-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string outside = pattern;
    ASSERT_EQ(mkfifo((outside + "/PIPE").c_str(), 0666), 0);
    ASSERT_EQ(mkfifo("PIPE.DAT", 0666), 0);
    write_file(outside + "/FILE", "outside");
    write_file("REAL.DAT", "inside");
    ASSERT_EQ(symlink((outside + "/PIPE").c_str(), "OUTPIPE.DAT"), 0);
    ASSERT_EQ(symlink("PIPE.DAT", "INPIPE.DAT"), 0);
    ASSERT_EQ(symlink((outside + "/FILE").c_str(), "OUTFILE.DAT"), 0);
    ASSERT_EQ(symlink("REAL.DAT", "INFILE.DAT"), 0);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (outside + "/PIPE").c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, "PIPE.DAT", IN_OPEN), 0);

    struct Open {
        const char* name;
        bool anywhere;
        int error;  // 0: opened
    };
    for (const Open& o :
         {Open{"OUTPIPE.DAT", false, EXDEV}, Open{"OUTPIPE.DAT", true, EACCES}, Open{"INPIPE.DAT", false, EACCES},
          Open{"PIPE.DAT", false, EACCES}, Open{"OUTFILE.DAT", false, EXDEV}, Open{"OUTFILE.DAT", true, 0},
          Open{"INFILE.DAT", false, 0}})
        for (int flags : {O_RDONLY, O_RDWR}) {
            SCOPED_TRACE(std::string(o.name) + (o.anywhere ? " anywhere" : " beneath") + " flags " +
                         std::to_string(flags));
            errno = 0;
            int fd = open_entry(state_of(pc.m).files, o.name, flags, o.anywhere);
            EXPECT_EQ(fd < 0 ? errno : 0, o.error);
            if (fd >= 0) ::close(fd);
        }
    EXPECT_EQ(read_file("REAL.DAT"), "inside");
    DosResult r = dos_open_file("OUTPIPE.DAT", dos_access_read);
    EXPECT_TRUE(r.carry);
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a FIFO was opened";
    ::close(watch);
    std::filesystem::remove_all(outside);
}

}  // namespace
