// Binary reads through a file slot, and memory-image loads straight to memory.
#include <string>
#include <vector>

#include "files/binary_reads.h"
#include "files/image_load.h"
#include "files_fixture.h"

namespace {

using virtual_pc::Call;

// Checks binary reads from an open slot and the load of a memory image, against real files and the
// log of platform calls. The read tests write a file, open a slot and compare both the target and
// the recorded error, since a failed read reports through the error state and not through a return
// value. The load tests start from a work area marked with this value, so a byte that still holds
// it was not written. A pending error turns later reads and loads into no-ops, so the tests that
// loop clear it first.
constexpr uint8_t untouched = 0xEE;

// Builds a seven-byte header and the data behind it: signature, segment 0x1234, offset 0x00A0 and
// length, each word low byte first. The length is independent of the data's real size, so a test
// can declare 10 bytes and supply 4.
std::string image(uint8_t signature, uint16_t length, const std::string& data) {
    std::string h = {char(signature), char(0x34),          char(0x12),       char(0xA0),
                     char(0x00),      char(length & 0xFF), char(length >> 8)};
    return h + data;
}

// The values run 1, 14, 27 and so on modulo 256; 13 is odd, so none repeats within 256 bytes and a
// shifted copy shows. The first one equal to the 0xEE marker is at index 97, well past the short
// runs compared with marked memory.
std::string cells(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(char(i * 13 + 1));
    return s;
}

class BinaryReads : public FileServices {};

TEST_F(BinaryReads, AWordIsLowByteFirst) {
    write_file("W.BIN", "\x34\x12");
    open(1, "W.BIN", FileMode::input);
    uint16_t word = 0;
    read_word(1, word);
    EXPECT_EQ(word, 0x1234);
    EXPECT_FALSE(error_pending());
}

TEST_F(BinaryReads, AHeaderReadWalksThroughTheFirstSevenBytes) {
    // The length claims 4000 bytes while two follow, which these reads do not mind: they take 1 +
    // 2 + 2 + 2 bytes and leave the slot at the data.
    write_file("QTV.SCR", image(0xFD, 0x0FA0, "\x55\x66"));
    open(1, "QTV.SCR", FileMode::read_write);
    TextValue signature;
    uint16_t segment = 0, offset = 0, length = 0;
    read_chars(1, 1, signature.bytes);
    read_word(1, segment);
    read_word(1, offset);
    read_word(1, length);
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(signature.str(), "\xFD");
    EXPECT_EQ(segment, 0x1234);
    EXPECT_EQ(offset, 0x00A0);
    EXPECT_EQ(length, 0x0FA0);
    EXPECT_EQ(read_byte(1), 0x55) << "the eighth byte comes next";
}

TEST_F(BinaryReads, ReadCharsTakesCountBytesIntoTheText) {
    // The explicit size of 7 keeps the zero byte, which would otherwise end the string at AB.
    write_file("C.BIN", std::string("AB\0\x1A\r\nZ", 7));
    open(2, "C.BIN", FileMode::input);
    TextValue t("old contents");
    read_chars(2, 6, t.bytes);
    EXPECT_EQ(t.str(), std::string("AB\0\x1A\r\n", 6)) << "bytes are data, whatever they are";
    // A count of zero leaves the target's length byte alone too, so the text does not become
    // empty.
    TextValue unchanged("same");
    read_chars(2, 0, unchanged.bytes);
    EXPECT_EQ(unchanged.str(), "same");
    EXPECT_EQ(error_state().current_file, 2);
}

TEST_F(BinaryReads, OnAJustCreatedFileTheFirstByteIsTheEnd) {
    open(1, "NEW.SCR", FileMode::read_write);
    TextValue signature("s");
    uint16_t word = 0xBEEF;
    read_chars(1, 1, signature.bytes);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(error().file, 1);
    // The error is left pending on purpose: two more reads must neither reach the platform nor
    // touch 0xBEEF.
    size_t calls = pc.m.test.calls().size();
    read_word(1, word);
    read_word(1, word);
    EXPECT_EQ(word, 0xBEEF) << "with an error pending the target is not changed";
    EXPECT_EQ(pc.m.test.calls().size(), calls);
}

TEST_F(BinaryReads, AWordCutShortKeepsItsHighByte) {
    write_file("ODD.BIN", "\x01\x02\x03");
    open(1, "ODD.BIN", FileMode::input);
    uint16_t word = 0;
    read_word(1, word);
    // The first word used two of the three bytes. The second stores its low byte, 0x03, before the
    // missing high byte fails, so 0xAB stays.
    word = 0xAB00;
    read_word(1, word);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(word, 0xAB03);
}

TEST_F(BinaryReads, ReadingAFileOpenedForOutputIsWriteOnly) {
    open(3, "OUT.BIN", FileMode::output);
    uint16_t word = 7;
    read_word(3, word);
    EXPECT_EQ(error().code, error_write_only);
    EXPECT_EQ(error().file, 3);
    EXPECT_EQ(word, 7);
}

TEST_F(BinaryReads, TheWorkAreaLiesAbove08C0hInTheDataSegment) {
    FarAddress a = work_area_address();
    EXPECT_EQ(a.offset, 0x08C0);
    EXPECT_EQ(a.segment, data_area_segment());
    EXPECT_NE(a.segment, 0);
    // Segment and offset must resolve to the same byte as the host pointer, or a load by address
    // and a reader of work_area() would see different data.
    EXPECT_EQ(&state_of(pc.m).memory[virtual_pc::MachineState::linear_of(a.segment, a.offset)], work_area());
}

class ImageLoad : public FileServices {
protected:
    // The base constructor has run check_memory by now, which the address depends on. Just 64
    // bytes are marked, so a comparison with the marker must stay inside them.
    ImageLoad() {
        destination = work_area_address();
        for (uint16_t i = 0; i < 64; ++i)
            state_of(pc.m).write(destination.segment, uint16_t(destination.offset + i), untouched);
    }
    void load(const std::string& name = "QTV.SCR") {
        TextValue t(name);
        load_image(t.bytes, destination.segment, destination.offset);
    }
    std::string placed(size_t n) const {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back(char(state_of(pc.m).read(destination.segment, uint16_t(destination.offset + i))));
        return s;
    }
    // A negative descriptor marks a free handle. This looks at the PC's own table, so it catches a
    // load that fails midway and leaves its file open.
    bool handles_all_closed() const {
        for (auto& h : state_of(pc.m).files.handles)
            if (h.descriptor >= 0) return false;
        return true;
    }
    FarAddress destination{};
};

TEST_F(ImageLoad, AnExactFilePlacesItsData) {
    write_file("QTV.SCR", image(0xFD, 10, cells(10)));
    load();
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(placed(11), cells(10) + char(untouched));
    EXPECT_TRUE(handles_all_closed());
}

TEST_F(ImageLoad, BytesAfterTheDataAreIgnored) {
    write_file("QTV.SCR", image(0xFD, 4, cells(12)));
    load();
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(placed(12), cells(4) + std::string(8, char(untouched)));
}

TEST_F(ImageLoad, TheDataGoToTheCallersAddressInOneRead) {
    write_file("QTV.SCR", image(0xFD, 0x0FA0, cells(0x0FA0)));
    load();
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(placed(0x0FA0), cells(0x0FA0));
    EXPECT_EQ(dos_calls({Call::open_file, {0x00}, {"QTV.SCR"}}), 1u) << "read access, compatibility mode";
    // Handle 5 is the first after DOS's five standard ones. A single read of 0x0FA0 bytes straight
    // to the caller's segment and offset shows that no buffer lies between.
    EXPECT_EQ(dos_calls({Call::read_file, {0x0005, destination.segment, 0x08C0, 0x0FA0}}), 1u);
    EXPECT_EQ(dos_calls(Call::read_file), 2u) << "the header, then the data";
    EXPECT_EQ(dos_calls(Call::close_file), 1u);
}

TEST_F(ImageLoad, AWrongSignatureIsADiskErrorAndLoadsNothing) {
    write_file("QTV.SCR", image(0xFC, 4, cells(4)));
    load();
    EXPECT_EQ(error().code, error_disk);
    EXPECT_EQ(error().file, 0);
    EXPECT_EQ(placed(8), std::string(8, char(untouched)));
    EXPECT_TRUE(handles_all_closed());
}

TEST_F(ImageLoad, AFileShorterThanItsHeaderIsTheEndOfTheFile) {
    // Sizes 0 to 6 each cut the seven-byte header short. Without clear_error the second round's
    // load would do nothing and the first round's error would pass for its own.
    for (size_t size = 0; size <= 6; ++size) {
        clear_error();
        write_file("QTV.SCR", image(0xFD, 2, "").substr(0, size));
        load();
        EXPECT_EQ(error().code, error_end_of_file) << size;
        EXPECT_EQ(error().file, 0) << size;
        EXPECT_EQ(placed(4), std::string(4, char(untouched))) << size;
    }
    EXPECT_TRUE(handles_all_closed());
}

// Unlike a bad header, short data are noticed after the read has stored them, so a caller must go
// by the error and not by the memory.
TEST_F(ImageLoad, ShortDataAreTheEndOfTheFileWithThePresentBytesPlaced) {
    write_file("QTV.SCR", image(0xFD, 10, cells(4)));
    load();
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(placed(10), cells(4) + std::string(6, char(untouched)));
    EXPECT_TRUE(handles_all_closed());
}

TEST_F(ImageLoad, ALengthOfZeroSucceedsAndChangesNoMemory) {
    write_file("QTV.SCR", image(0xFD, 0, cells(8)));
    load();
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(placed(8), std::string(8, char(untouched)));
    EXPECT_EQ(dos_calls(Call::read_file), 1u) << "only the header is read";
}

TEST_F(ImageLoad, AMissingFileIsFileNotFoundWithFileNumberZero) {
    // A leftover file number of 2 makes sure that the 0 below comes from the load, which uses no
    // slot.
    error_state().current_file = 2;
    load("NONE.SCR");
    EXPECT_EQ(error().code, error_file_not_found);
    EXPECT_EQ(error().file, 0);
}

TEST_F(ImageLoad, RefusedStepsGoThroughTheMapping) {
    write_file("QTV.SCR", image(0xFD, 4, cells(4)));
    struct {
        Call call;
        // Counts calls from the moment fail is called; for reads, 1 is the header and 2 the data.
        unsigned nth;
        uint16_t dos_error;
        uint8_t code;
    } cases[] = {{Call::open_file, 1, dos_error_too_many_open_files, error_dos_file_limit},
                 {Call::open_file, 1, dos_error_access_denied, error_denied_access},
                 {Call::read_file, 1, dos_error_access_denied, error_denied_access},
                 {Call::read_file, 2, dos_error_invalid_handle, error_bad_file_name},
                 {Call::close_file, 1, dos_error_invalid_handle, error_bad_file_name}};
    for (auto c : cases) {
        clear_error();
        pc.m.test.fail(c.call, c.nth, c.dos_error);
        load();
        EXPECT_EQ(error().code, c.code) << virtual_pc::call_name(c.call) << " " << c.dos_error;
        EXPECT_EQ(error().file, 0);
    }
}

TEST_F(ImageLoad, ALengthBeyondTheWorkAreaIsADiskErrorAndLoadsNothing) {
    // The closing screen checks its own header first, but the load reads the
    // header again: a file changed in between must not write past the area.
    const uint32_t end = virtual_pc::MachineState::linear_of(destination.segment, destination.offset) + work_area_bytes;
    // The byte just past the area serves as a guard. The files do hold their declared lengths, so
    // the refusal comes from the length and not from a short file.
    state_of(pc.m).memory[end] = untouched;
    for (uint16_t length : {uint16_t(work_area_bytes + 1), uint16_t(0xFFFF)}) {
        clear_error();
        write_file("QTV.SCR", image(0xFD, length, cells(length)));
        load();
        EXPECT_EQ(error().code, error_disk) << length;
        EXPECT_EQ(placed(4), std::string(4, char(untouched)));
        EXPECT_EQ(state_of(pc.m).memory[end], untouched);
    }
    clear_error();
    write_file("QTV.SCR", image(0xFD, work_area_bytes, cells(work_area_bytes)));
    load();
    EXPECT_FALSE(error_pending()) << "the whole area is room";
    EXPECT_EQ(state_of(pc.m).memory[end], untouched);
    EXPECT_TRUE(handles_all_closed());
}

TEST_F(ImageLoad, ARefusalTheMappingPassesOverStillFailsTheLoad) {
    // An invalid access code records nothing elsewhere; here it would leave the
    // caller to paint a work area that holds no image.
    write_file("QTV.SCR", image(0xFD, 4, cells(4)));
    for (Call call : {Call::open_file, Call::read_file}) {
        clear_error();
        pc.m.test.fail(call, 1, 0x0C);
        load();
        EXPECT_EQ(error().code, error_disk) << virtual_pc::call_name(call);
        EXPECT_EQ(error().file, 0);
        EXPECT_EQ(placed(4), std::string(4, char(untouched)));
    }
    EXPECT_TRUE(handles_all_closed());
}

// Lives outside the test because the trap is a plain function without captures; -1 stands for a
// trap that was not called.
int trapped_code = -1;
void note_trap() { trapped_code = error_state().code; }

TEST_F(ImageLoad, AFailureGoesToTheTrapAndSuccessDoesNot) {
    trapped_code = -1;
    // Replaces the fixture's ignore_errors. The good load runs first, so a -1 still standing after
    // it shows that success stays silent.
    set_error_trap(note_trap);
    write_file("QTV.SCR", image(0xFD, 2, cells(2)));
    load();
    EXPECT_EQ(trapped_code, -1);
    load("NONE.SCR");
    EXPECT_EQ(trapped_code, error_file_not_found);
}

TEST_F(ImageLoad, NothingIsDoneWhileAnErrorIsPending) {
    write_file("QTV.SCR", image(0xFD, 4, cells(4)));
    // The earlier error must survive: the load neither replaces it nor asks the platform for
    // anything.
    set_error(error_disk_full);
    size_t calls = pc.m.test.calls().size();
    load();
    EXPECT_EQ(pc.m.test.calls().size(), calls);
    EXPECT_EQ(error().code, error_disk_full);
    EXPECT_EQ(placed(4), std::string(4, char(untouched)));
}

}  // namespace
