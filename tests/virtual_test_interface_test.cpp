// Tests of the virtual PC's test interface: its call record and its faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/dos_files.h"
#include "platform/dos_process.h"
#include "platform/file_replace.h"
#include "platform/machine.h"
#include "virtual_pc_fixture.h"

namespace {

using namespace virtual_pc;

class TestInterfaceOfTheVirtualPc : public ::testing::Test {
protected:
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_F(TestInterfaceOfTheVirtualPc, RecordsEachServiceWithItsArgumentsAndResult) {
    bios_set_cursor_position(0, 3, 7);
    bios_set_cursor_shape(0x20, 0x00);
    CursorState cursor = bios_read_cursor(0);
    memory_toggle_bits(0x0040, 0x0017, 0x20);
    port_write(0x3D9, 0x01);
    dos_set_vector(0x23, FarAddress{0x0100, 0xF100});
    FarAddress vector = dos_get_vector(0x23);
    ResizeResult grown = dos_resize_block(launcher_psp_segment, 0xFFFF);
    ASSERT_TRUE(grown.carry);
    EXPECT_EQ(pc.m.test.calls(), (std::vector<PlatformCall>{
                                     {Call::set_cursor_position, {0, 3, 7}},
                                     {Call::set_cursor_shape, {0x20, 0x00}},
                                     {Call::read_cursor, {0}, {}, false, 0x03072000},
                                     {Call::toggle_bits, {0x0040, 0x0017, 0x20}},
                                     {Call::port_write, {0x3D9, 0x01}},
                                     {Call::set_vector, {0x23, 0xF100, 0x0100}},
                                     {Call::get_vector, {0x23}, {}, false, 0xF1000100},
                                     {Call::resize_block, {launcher_psp_segment, 0xFFFF}, {}, true, grown.largest},
                                 }));
    EXPECT_EQ(cursor.row, 3);
    EXPECT_EQ(vector.segment, 0xF100);
}

TEST_F(TestInterfaceOfTheVirtualPc, ACallThatNeverReturnsIsRecordedAsMade) {
    EXPECT_THROW(dos_terminate(), ProgramTerminated);
    ASSERT_EQ(pc.m.test.count(Call::terminate), 1u);
    EXPECT_EQ(pc.m.test.calls().back(), (PlatformCall{Call::terminate}));
}

TEST_F(TestInterfaceOfTheVirtualPc, OffItRecordsNothingWhileFaultsStillStrike) {
    write_file("A.DAT", "a");
    pc.m.test.record_calls = false;
    pc.m.test.fail(Call::open_file, 2, dos_error_access_denied);
    EXPECT_FALSE(dos_open_file("A.DAT", 0x00).carry);
    EXPECT_EQ(dos_open_file("A.DAT", 0x00).ax, dos_error_access_denied);
    pc.m.test.limit_space(1);
    DosResult created = dos_create_file("B.DAT", 0x20);
    EXPECT_EQ(dos_write_file(created.ax, "bb", 2).ax, 1);
    EXPECT_TRUE(pc.m.test.calls().empty());
}

TEST_F(TestInterfaceOfTheVirtualPc, OnlyTheFileServicesCanBeMadeToFail) {
    for (Call call : {Call::set_video_mode, Call::get_version, Call::load_and_execute, Call::terminate})
        EXPECT_THROW(pc.m.test.fail(call, 1, dos_error_access_denied), std::invalid_argument) << call_name(call);
    for (Call call :
         {Call::get_attributes, Call::open_file, Call::create_file, Call::create_new_file, Call::seek_from_start,
          Call::read_file, Call::write_file, Call::close_file, Call::delete_file, Call::replace_file})
        EXPECT_NO_THROW(pc.m.test.fail(call, 1, dos_error_access_denied)) << call_name(call);
    unsigned failing = 0;
    for (unsigned c = 0; c < call_kinds; ++c) failing += can_fail(Call(c));
    EXPECT_EQ(failing, 10u) << "the ten file services alone";
}

// Every file service, each called on a file that lets it succeed.
struct FileService {
    Call call;
    DosResult (*use)();
};
const FileService file_services[] = {
    // No attributes (0) is how the core sees the service fail.
    {Call::get_attributes,
     [] {
         uint16_t attributes = dos_get_attributes("A.DAT");
         return attributes ? DosResult{false, attributes} : DosResult{true, dos_error_general_failure};
     }},
    {Call::open_file, [] { return dos_open_file("A.DAT", dos_access_read); }},
    {Call::create_file, [] { return dos_create_file("B.DAT", dos_attribute_archive); }},
    {Call::create_new_file, [] { return dos_create_new_file("C.DAT", dos_attribute_archive, 0); }},
    {Call::seek_from_start, [] { return dos_seek_from_start(5, 0); }},
    {Call::read_file, [] { return dos_read_file(5, nullptr, 0); }},
    {Call::write_file, [] { return dos_write_file(6, "", 0); }},
    {Call::close_file, [] { return dos_close_file(5); }},
    {Call::delete_file, [] { return dos_delete_file("D.DAT"); }},
    {Call::replace_file, [] { return replace_file("E.DAT", "F.DAT", 0); }},
};

TEST_F(TestInterfaceOfTheVirtualPc, EveryFileServiceRunsTheHookThenTakesAFaultThatStays) {
    ASSERT_EQ(std::size(file_services), 10u);
    for (const FileService& service : file_services) {
        SCOPED_TRACE(call_name(service.call));
        write_file("A.DAT", "a");
        write_file("D.DAT", "d");
        write_file("E.DAT", "e");
        std::vector<Call> hooked;
        pc.m.test.before_call = [&](Call c) {
            hooked.push_back(c);
            write_file("HOOK.TXT", "ran");  // the hook comes first: the service sees what it did
        };
        pc.m.test.fail_from(service.call, 2, dos_error_general_failure);
        std::filesystem::remove("HOOK.TXT");
        DosResult first = service.use();
        EXPECT_TRUE(file_exists("HOOK.TXT"));
        EXPECT_FALSE(first.carry && first.ax == dos_error_general_failure) << "the first use is not the faulty one";
        for (int use = 2; use <= 4; ++use) {
            DosResult r = service.use();
            EXPECT_TRUE(r.carry) << "use " << use;
            EXPECT_EQ(r.ax, dos_error_general_failure) << "use " << use;
        }
        EXPECT_EQ(hooked, std::vector<Call>(4, service.call));
        auto made = pc.m.test.calls_of(service.call);
        ASSERT_EQ(made.size(), 4u) << "each use recorded";
        EXPECT_TRUE(made.back().carry);
        EXPECT_EQ(made.back().result, dos_error_general_failure);
        // A fresh machine for the next service: its faults and handles gone.
        pc.m.test = TestInterface();
        for (uint16_t handle = 5; handle < 20; ++handle) dos_close_file(handle);
        pc.m.test = TestInterface();
    }
}

TEST_F(TestInterfaceOfTheVirtualPc, AFaultOnceStrikesOneUseOnly) {
    write_file("A.DAT", "a");
    pc.m.test.fail(Call::open_file, 2, dos_error_access_denied);
    std::vector<bool> carries;
    for (int use = 0; use < 4; ++use) {
        DosResult r = dos_open_file("A.DAT", dos_access_read);
        carries.push_back(r.carry);
        if (!r.carry) dos_close_file(r.ax);
    }
    EXPECT_EQ(carries, (std::vector<bool>{false, true, false, false}));
    EXPECT_THROW(pc.m.test.fail(Call::open_file, 0, dos_error_access_denied), std::invalid_argument);
}

TEST_F(TestInterfaceOfTheVirtualPc, RequestsLeaveOutWhatTheCallsGaveBack) {
    write_file("A.DAT", "a");
    dos_open_file("A.DAT", 0x00);
    dos_open_file("NONE.DAT", 0x00);
    dos_close_file(5);
    EXPECT_EQ(
        pc.m.test.requests({Call::open_file}),
        (std::vector<PlatformCall>{{Call::open_file, {0x00}, {"A.DAT"}}, {Call::open_file, {0x00}, {"NONE.DAT"}}}));
    EXPECT_EQ(pc.m.test.calls_of(Call::open_file).back(),
              (PlatformCall{Call::open_file, {0x00}, {"NONE.DAT"}, true, dos_error_file_not_found}));
}

TEST(PlatformCallText, ShowsTheCallItsArgumentsNamesAndResult) {
    std::ostringstream shown;
    PrintTo(PlatformCall{Call::replace_file, {}, {"QTV.$$$", "QTV.DAT"}, true, 0x05}, &shown);
    shown << "; ";
    PrintTo(PlatformCall{Call::read_file, {0x05, 0x1234, 0x08C0, 0x0FA0}, {}, false, 0x0FA0}, &shown);
    EXPECT_EQ(shown.str(),
              "replace_file(\"QTV.$$$\", \"QTV.DAT\") -> carry, 5h; read_file(5h, 1234h, 8C0h, FA0h) -> FA0h");
}

}  // namespace
