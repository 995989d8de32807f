// Text files through the 128-byte block buffers: the bytes on disk, the
// items read back and every failure the file table records.
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/binary_reads.h"
#include "files/text_items.h"
#include "files_fixture.h"

namespace {

using virtual_pc::Call;
using virtual_pc::PlatformCall;

// Checks text and byte access through the slots' 128-byte buffers: what reaches the disk and what
// comes back. Writes gather in a slot's buffer and go out when a block fills or the slot closes,
// the last one padded with 0x1A; reads fetch a block when they need one. Items go out through
// write_item or put_item and come back through read_item, which splits at commas and line ends.
// Failures land in the shared error state, and a pending one stops opens, reads and writes but not
// closes, so tests clear it between steps.
const std::string eof_bytes(size_t n) { return std::string(n, '\x1A'); }

class TextFiles : public FileServices {
protected:
    void write_text(uint16_t number, const std::string& s) {
        TextValue t(s);
        write_item(number, t.bytes);
    }
    // Starts from "stale" so that an empty result proves the item was replaced and not merely left
    // alone.
    std::string read_text(uint16_t number) {
        TextValue t("stale");
        read_item(number, t.bytes);
        return t.str();
    }
    int16_t read_integer(uint16_t number) {
        // A value no test expects, so a read that stores nothing cannot pass for a right answer.
        int16_t value = 12345;
        read_item(number, value);
        return value;
    }
};

// The byte-exact examples.

TEST_F(TextFiles, ThreeItemsMakeOneBlockPaddedWithEndOfFileBytes) {
    open(1, "QTV.DAT", FileMode::output);
    write_text(1, "ABC");
    write_item(1, int16_t(1));
    write_item(1, int16_t(252));
    EXPECT_EQ(read_file("QTV.DAT"), "") << "no write until the block is full or the file closed";
    close_all_files();
    // 5 + 5 + 7 bytes make 17, and 111 bytes of padding fill the block. A number carries a space
    // or a minus sign before it and a space after it.
    EXPECT_EQ(read_file("QTV.DAT"), "ABC\r\n 1 \r\n 252 \r\n" + eof_bytes(111));
    EXPECT_EQ(error().code, 0);
    EXPECT_EQ(slot(1).flags & flag_open, 0);
}

TEST_F(TextFiles, AnOutputFileClosedWithoutWritesStaysEmpty) {
    // The open itself cuts the 300 old bytes away, and the close has no changed buffer to write,
    // so no padded block appears.
    write_file("OLD.DAT", std::string(300, 'x'));
    open(1, "OLD.DAT", FileMode::output);
    close_file(1);
    EXPECT_TRUE(file_exists("OLD.DAT"));
    EXPECT_EQ(read_file("OLD.DAT"), "");
}

TEST_F(TextFiles, WholeBlocksGetNoPadding) {
    for (size_t blocks : {1u, 2u}) {
        std::string expected;
        open(2, "FULL.DAT", FileMode::output);
        for (size_t b = 0; b < blocks; ++b) {
            std::string line(126, char('a' + b));  // with CR LF, one block
            write_text(2, line);
            expected += line + "\r\n";
        }
        // The last line filled its block exactly, so that block has already gone out; the close
        // must not add a block of padding after it.
        close_file(2);
        EXPECT_EQ(read_file("FULL.DAT"), expected) << blocks;
        EXPECT_EQ(expected.size(), blocks * 128);
    }
}

TEST_F(TextFiles, ALongFileReopenedForOutputShrinksToItsNewBlocks) {
    // 1000 bytes reach into an eighth block and one block is written anew, so old bytes left
    // behind would show after it.
    write_file("BIG.DAT", std::string(1000, 'z'));
    open(1, "BIG.DAT", FileMode::output);
    write_text(1, "0123456789abcde");  // 15 characters and CR LF: 17 bytes
    close_all_files();
    EXPECT_EQ(read_file("BIG.DAT"), "0123456789abcde\r\n" + eof_bytes(111));
}

// One case serves two tests, the file and the memory form. is_integer picks which of text and
// integer counts; bytes holds the item with its CR LF but without padding, and must stay within
// 128 bytes for the padding sum to hold.
struct WrittenItem {
    bool is_integer;
    std::string text;
    int16_t integer;
    std::string bytes;
};

// GoogleTest finds this by its argument's type and prints the case with it; otherwise a failure
// would show the struct as raw bytes.
void PrintTo(const WrittenItem& c, std::ostream* os) {
    if (c.is_integer) *os << "integer " << c.integer;
    else *os << "string \"" << c.text << "\"";
}

class WrittenItems : public TextFiles, public ::testing::WithParamInterface<WrittenItem> {};

TEST_P(WrittenItems, HaveTheirBytesInTheFile) {
    open(1, "ITEM.DAT", FileMode::output);
    if (GetParam().is_integer) write_item(1, GetParam().integer);
    else write_text(1, GetParam().text);
    close_all_files();
    std::string on_disk = read_file("ITEM.DAT");
    EXPECT_EQ(on_disk, GetParam().bytes + eof_bytes(128 - GetParam().bytes.size()));
    EXPECT_EQ(file_table().output_destination, 0) << "the console gets its output back";
}

// The contents the launcher writes in one piece: the same bytes, built in memory.
TEST_P(WrittenItems, AreTheSameBytesBuiltInMemory) {
    // Two zeroed records: the padding is 0x1A, so a zero right after the first record proves that
    // the filling stopped there.
    uint8_t memory[2 * block_size];
    std::memset(memory, 0, sizeof memory);
    TextValue text(GetParam().text);
    uint8_t* end = GetParam().is_integer ? put_item(memory, GetParam().integer) : put_item(memory, text.bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), size_t(end - memory)), GetParam().bytes);
    // put_item returned the place after the item; end_item_lines pads from there to the next
    // multiple of 128 and gives back the total length from the start of memory.
    uint16_t length = end_item_lines(memory, end);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), length),
              GetParam().bytes + eof_bytes(128 - GetParam().bytes.size()));
    EXPECT_EQ(memory[length], 0) << "nothing past the record";
}

TEST_F(TextFiles, ItemLinesInMemoryFillOnlyTheLastRecord) {
    uint8_t memory[3 * block_size];
    std::memset(memory, 0, sizeof memory);
    TextValue line(std::string(126, 'x'));  // with CR LF, one whole record
    uint8_t* end = put_item(memory, line.bytes);
    EXPECT_EQ(end_item_lines(memory, end), 128) << "a whole record gets no padding";
    // Goes on at byte 128. Five more bytes make 133, which the padding rounds up to 256.
    end = put_item(end, int16_t(-7));
    EXPECT_EQ(end_item_lines(memory, end), 256);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory) + 128, 5), "-7 \r\n");
    EXPECT_EQ(memory[256], 0);
}

// The text with a comma and quotes goes out as it is, without added quoting, so read_item would
// split it at the comma. The integers take in both ends of the 16-bit range.
INSTANTIATE_TEST_SUITE_P(
    Items, WrittenItems,
    ::testing::Values(WrittenItem{false, "ABC", 0, "ABC\r\n"}, WrittenItem{false, "", 0, "\r\n"},
                      WrittenItem{false, "a,\"b\" ", 0, "a,\"b\" \r\n"}, WrittenItem{true, "", 0, " 0 \r\n"},
                      WrittenItem{true, "", 1, " 1 \r\n"}, WrittenItem{true, "", 252, " 252 \r\n"},
                      WrittenItem{true, "", 10000, " 10000 \r\n"}, WrittenItem{true, "", 32767, " 32767 \r\n"},
                      WrittenItem{true, "", -5, "-5 \r\n"}, WrittenItem{true, "", -32768, "-32768 \r\n"}));

TEST_F(TextFiles, ItemsWrittenGoToTheFileAndNotToTheScreen) {
    // Item output goes through a destination shared with the console, so a write that missed the
    // switch to the file would change one of these two rows.
    read_display_state();
    std::string before = row_text(pc.m, 0) + row_text(pc.m, 1);
    open(3, "ITEM.DAT", FileMode::output);
    write_text(3, "SHOWN?");
    write_item(3, int16_t(7));
    close_file(3);
    EXPECT_EQ(row_text(pc.m, 0) + row_text(pc.m, 1), before);
    // 8 bytes for the text line and 5 for the number with its CR LF; the rest of the block is
    // padding.
    EXPECT_EQ(read_file("ITEM.DAT").substr(0, 13), "SHOWN?\r\n 7 \r\n");
}

// Items read.

struct ReadCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    std::string file;
    std::vector<std::string> texts;  // read in order as string items
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StringItems : public TextFiles, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StringItems, ReadAsTheirCharacters) {
    write_file("ITEMS.DAT", GetParam().file);
    open(1, "ITEMS.DAT", FileMode::input);
    // The items come from one open file, so a wrong end of one item shifts those after it; the
    // error check catches a read that ran on to the end of the file.
    for (auto& expected : GetParam().texts) {
        EXPECT_EQ(read_text(1), expected);
        EXPECT_EQ(error().code, 0) << "item " << expected;
    }
}

// 300 letters with no separator, more than the 255 that a length byte can count. The item
// therefore arrives as 255 and then 45 characters, and the one after it must still be found.
const std::string long_item = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s.push_back(char('A' + i % 26));
    return s;
}();

// Spaces before an item are dropped and those after it kept. A quote opens a quoted stretch only
// as the item's first character, and inside it commas and line ends are data. Text after the
// closing quote is joined on, so "A,B"C gives A,BC. One line feed after a carriage return belongs
// to the line end; a second is data.
INSTANTIATE_TEST_SUITE_P(Syntax, StringItems,
                         ::testing::Values(ReadCase{"SpacesBeforeDropped", " ABC ,x\r\n", {"ABC ", "x"}},
                                           ReadCase{"QuoteAfterTheFirstByteIsData", "A\"B,C\r\n", {"A\"B", "C"}},
                                           ReadCase{"QuotedCommaThenMore", "\"A,B\"C\r\nD\r\n", {"A,BC", "D"}},
                                           ReadCase{"QuotedLineEnds", " \"A\r\nB\"\r\n", {"A\r\nB"}},
                                           ReadCase{"BlankLine", "\r\nX\r\n", {"", "X"}},
                                           ReadCase{"OnlyOneLineFeedSkipped", "A\r\n\nB\r\n", {"A", "\nB"}},
                                           ReadCase{"TabsAreData", "\tT\r\n", {"\tT"}},
                                           ReadCase{"CommasSeparate", "1,2,,3\r\n", {"1", "2", "", "3"}},
                                           ReadCase{"LongItemInTwoReads",
                                                    long_item + "\r\nNEXT\r\n",
                                                    {long_item.substr(0, 255), long_item.substr(255), "NEXT"}}),
                         [](const auto& info) { return info.param.name; });

struct IntegerCase {
    std::string text;
    int16_t value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }

class IntegerItems : public TextFiles, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerItems, ReadAsTheirValue) {
    // The 99 on the next line shows that the rest of a bad item is thrown away: after "12x34"
    // gives 12, the x34 must not be left for the next read.
    write_file("INT.DAT", GetParam().text + "\r\n 99 \r\n");
    open(1, "INT.DAT", FileMode::input);
    EXPECT_EQ(read_integer(1), GetParam().value) << GetParam().text;
    EXPECT_EQ(read_integer(1), 99) << "the next item follows";
    EXPECT_EQ(error().code, 0);
}

// Spaces inside a number are skipped, and values wrap modulo 65536: 70000 - 65536 is 4464, and
// 65535 becomes -1. After & comes H for base 16, O for 8 or X for 2, in capitals or not, and a
// digit straight after & means base 16. A digit that does not fit the base ends the value, so &O19
// and &x12 both give 1.
INSTANTIATE_TEST_SUITE_P(Syntax, IntegerItems,
                         ::testing::Values(IntegerCase{" 252 ", 252}, IntegerCase{"1 2 3", 123}, IntegerCase{"-7", -7},
                                           IntegerCase{"+7", 7}, IntegerCase{"65535", -1}, IntegerCase{"70000", 4464},
                                           IntegerCase{"-32768", -32768}, IntegerCase{"x", 0}, IntegerCase{"", 0},
                                           IntegerCase{"12x34", 12}, IntegerCase{"&H1F", 31}, IntegerCase{"&h1f", 31},
                                           IntegerCase{"&1F", 31}, IntegerCase{"&HFFFF", -1}, IntegerCase{"&O17", 15},
                                           IntegerCase{"&o777", 511}, IntegerCase{"&O19", 1}, IntegerCase{"&X101", 5},
                                           IntegerCase{"&x12", 1}, IntegerCase{"&G1", 0}, IntegerCase{"&-1", 0}));

TEST_F(TextFiles, AnIntegerEndsAtACommaToo) {
    write_file("INT.DAT", "5,-6\r\n");
    open(1, "INT.DAT", FileMode::input);
    EXPECT_EQ(read_integer(1), 5);
    EXPECT_EQ(read_integer(1), -6);
    EXPECT_EQ(error().code, 0);
}

TEST_F(TextFiles, ALastItemWithoutLineEndReadsThroughThePaddingToEndOfFile) {
    // 3 + 125 bytes fill the block. 0x1A does not end a number already begun, so the search for a
    // separator runs off the end of the file.
    write_file("INT.DAT", "252" + eof_bytes(125));
    open(2, "INT.DAT", FileMode::input);
    read_integer(2);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(error().file, 2);
}

TEST_F(TextFiles, AStringItemStartingWithEndOfFileOrZeroIsTheEnd) {
    // The zero byte needs the counted constructor, as a plain literal would give an empty string.
    // In the third case the line feed is skipped, and the end-of-file byte after it counts as the
    // first.
    for (std::string first : {std::string("\x1A"), std::string(1, '\0'), std::string("\n\x1A")}) {
        // Both resets are needed from the second round on: an open does nothing while an error is
        // pending and is refused while the slot is open.
        clear_error();
        close_all_files();
        // Joined at run time: inside one literal the letters A, B and C would be taken as further
        // digits of the \x1A escape.
        write_file("END.DAT", first + "ABC\r\n");
        open(1, "END.DAT", FileMode::input);
        EXPECT_EQ(read_text(1), "");
        EXPECT_EQ(error().code, error_end_of_file);
    }
}

TEST_F(TextFiles, AnEmptyFileEndsAtTheFirstRead) {
    write_file("EMPTY.DAT", "");
    open(3, "EMPTY.DAT", FileMode::input);
    // The open alone does not look at the contents; the end is found by the first read.
    EXPECT_EQ(error().code, 0);
    read_text(3);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(error().file, 3);
}

// The short last block: what the file did not deliver is the end of the file,
// never bytes left in the buffer by the slot's previous file.
TEST_F(TextFiles, ReadingPastTheDeliveredBytesIsTheEndOfTheFile) {
    write_file("FIRST.DAT", std::string(128, 'X'));
    open(1, "FIRST.DAT", FileMode::input);
    // Fills the slot's buffer with X, which the next file's two bytes cover only in part.
    EXPECT_EQ(read_all(1), std::string(128, 'X'));
    clear_error();
    close_all_files();

    write_file("SHORT.DAT", "AB");
    open(1, "SHORT.DAT", FileMode::input);
    // The text comes back whole although the read also reports the end, since no separator
    // followed it.
    EXPECT_EQ(read_text(1), "AB");
    EXPECT_EQ(error().code, error_end_of_file);

    clear_error();
    close_all_files();
    open(1, "SHORT.DAT", FileMode::input);
    // Five characters are asked for and two exist. The length becomes 5 all the same, so three of
    // the old z characters show behind AB.
    TextValue chars("zzzzzz");
    read_chars(1, 5, chars.bytes);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(chars.str(), "ABzzz") << "the bytes not read keep the target's old contents";
}

TEST_F(TextFiles, BytesCrossBlockBoundariesBothWays) {
    std::string data;
    // Byte 150 is 1050 modulo 256, or 0x1A, so the byte functions are also shown to pass an
    // end-of-file byte on as data.
    for (int i = 0; i < 300; ++i) data.push_back(char(i * 7));
    open(4, "BLOCKS.DAT", FileMode::output);
    for (char c : data) write_byte(4, uint8_t(c));
    EXPECT_EQ(read_file("BLOCKS.DAT"), data.substr(0, 256)) << "each full block is written at once";
    close_file(4);
    // 300 - 256 leaves 44 bytes, and 84 of padding complete the third block.
    EXPECT_EQ(read_file("BLOCKS.DAT"), data + eof_bytes(84));

    size_t reads_before = dos_calls(Call::read_file);
    open(4, "BLOCKS.DAT", FileMode::input);
    EXPECT_EQ(read_all(4), data + eof_bytes(84));
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(dos_calls(Call::read_file) - reads_before, 4u) << "one read per block, and one that finds the end";
}

TEST_F(TextFiles, ReadWriteChangesBytesInPlace) {
    std::string data(200, '.');
    write_file("RW.DAT", data);
    open(1, "RW.DAT", FileMode::read_write);
    EXPECT_EQ(slot(1).flags, flag_open) << "neither input nor output";
    // Reads and writes share one position: ten reads lead to offset 10, abc lands on 10 to 12, and
    // the next read gives the point at 13.
    for (int i = 0; i < 10; ++i) read_byte(1);
    for (char c : std::string("abc")) write_byte(1, uint8_t(c));
    EXPECT_EQ(read_byte(1), '.');
    close_file(1);
    EXPECT_EQ(error().code, 0);
    data.replace(10, 3, "abc");
    // Still 200 bytes: the change lies in the first block, a full one, so the 72 bytes behind it
    // get no padding.
    EXPECT_EQ(read_file("RW.DAT"), data);
}

// A short block written back carries end-of-file bytes where the file had
// none, not the bytes of the file the slot held before.
TEST_F(TextFiles, AShortBlockWrittenBackHoldsNoBytesOfAnEarlierFile) {
    write_file("SECRET.DAT", std::string(128, 'S'));
    open(1, "SECRET.DAT", FileMode::input);
    // Leaves 128 S characters in the slot's buffer, for the short file to be read over.
    read_all(1);
    clear_error();
    close_all_files();

    write_file("RW.DAT", "ABCDE");
    open(1, "RW.DAT", FileMode::read_write);
    read_byte(1);
    read_byte(1);
    write_byte(1, 'z');
    close_file(1);
    // 5 bytes of the file and 123 of padding. The write-back covers the whole block, so whatever
    // the buffer holds after the file's end reaches the disk.
    EXPECT_EQ(read_file("RW.DAT"), "ABzDE" + eof_bytes(123));
}

TEST_F(TextFiles, ReadWriteCreatesAMissingFileEmpty) {
    open(1, "NEW.SCR", FileMode::read_write);
    EXPECT_EQ(error().code, 0);
    EXPECT_TRUE(file_exists("NEW.SCR"));
    read_byte(1);
    EXPECT_EQ(error().code, error_end_of_file);
    EXPECT_EQ(error().file, 1);
    clear_error();
    close_file(1);
    // Nothing was changed in the buffer, so the close writes no padded block into the created
    // file.
    EXPECT_EQ(read_file("NEW.SCR"), "");
}

TEST_F(TextFiles, ReadWriteNeverEmptiesAFileThatIsThereAfterAll) {
    // A "not found" for a file that exists (or appears before the create)
    // makes the create refuse it, with DOS's "file exists" as code 10.
    write_file("KEEP.SCR", "precious");
    pc.m.test.fail(Call::open_file, 1, 0x02);
    open(1, "KEEP.SCR", FileMode::read_write);
    EXPECT_EQ(error().code, error_disk);
    EXPECT_EQ(read_file("KEEP.SCR"), "precious");
    EXPECT_EQ(dos_calls({Call::create_new_file, {0x0020, 0}, {"KEEP.SCR"}}), 1u);
    // The plain create would empty an existing file, so it must not follow even as a second
    // attempt.
    EXPECT_EQ(dos_calls(Call::create_file), 0u);
    EXPECT_EQ(slot(1).flags & flag_open, 0);
}

TEST_F(TextFiles, ReadWriteBeforeDos3CreatesWithTheOnlyCreateThereIs) {
    // Must be set before the open, which chooses its create call by this version.
    state_of(pc.m).dos_version_major = 2;
    open(1, "NEW.SCR", FileMode::read_write);
    EXPECT_EQ(error().code, 0);
    EXPECT_EQ(dos_calls({Call::create_file, {0x0020}, {"NEW.SCR"}}), 1u);
    EXPECT_EQ(dos_calls(Call::create_new_file), 0u);
    close_file(1);
    EXPECT_EQ(read_file("NEW.SCR"), "");
}

// The mended open: only a missing file is created; any other refusal is
// recorded and the file is left as it was.
struct RefusedOpen {
    std::string name;
    bool read_only;  // else the open is refused by an injected error
    uint16_t dos_error;
    uint8_t code;
};

void PrintTo(const RefusedOpen& c, std::ostream* os) { *os << c.name; }

class ReadWriteRefusals : public TextFiles, public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(ReadWriteRefusals, NeverTruncateTheFile) {
    write_file("KEEP.SCR", "precious");
    // The read-only case injects nothing; its refusal comes from the file's own permission bits.
    if (GetParam().read_only) chmod("KEEP.SCR", 0444);
    else pc.m.test.fail(Call::open_file, 1, GetParam().dos_error);
    open(2, "KEEP.SCR", FileMode::read_write);
    EXPECT_EQ(error().code, GetParam().code);
    // With error_none nothing is recorded, so the file number must stay 0 too; the closed slot is
    // then the sign that the open failed.
    EXPECT_EQ(error().file, GetParam().code ? 2 : 0);
    EXPECT_EQ(read_file("KEEP.SCR"), "precious");
    EXPECT_EQ(dos_calls(Call::create_file), 0u) << "no create follows";
    EXPECT_EQ(slot(2).flags & flag_open, 0);
}

// A denied access is tried both through real permissions and through an injected error. The last
// case is passed over by the mapping, so it is a refusal that records no error.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReadWriteRefusals,
    ::testing::Values(RefusedOpen{"ReadOnly", true, 0, error_denied_access},
                      RefusedOpen{"Shared", false, dos_error_access_denied, error_denied_access},
                      RefusedOpen{"NoHandle", false, dos_error_too_many_open_files, error_dos_file_limit},
                      RefusedOpen{"SharingViolation", false, dos_error_sharing_violation, error_disk},
                      RefusedOpen{"InvalidAccess", false, dos_error_invalid_access_code, error_none}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextFiles, SharingBitsFollowTheDosVersion) {
    write_file("A.DAT", "x\r\n");
    state_of(pc.m).dos_version_major = 2;
    open(1, "A.DAT", FileMode::input);
    open(2, "A.DAT", FileMode::read_write);
    close_all_files();
    state_of(pc.m).dos_version_major = 3;
    open(1, "A.DAT", FileMode::input);
    open(2, "A.DAT", FileMode::read_write);
    open(3, "B.DAT", FileMode::output);
    close_all_files();
    // From version 2 to 3 the opens gain 0x40: 0x00 becomes 0x40 and 0x02 becomes 0x42. The list
    // is in the order of the calls, so the version 2 opens come first.
    EXPECT_EQ(pc.m.test.requests({Call::open_file, Call::create_file}),
              (std::vector<PlatformCall>{{Call::open_file, {0x00}, {"A.DAT"}},
                                         {Call::open_file, {0x02}, {"A.DAT"}},
                                         {Call::open_file, {0x40}, {"A.DAT"}},
                                         {Call::open_file, {0x42}, {"A.DAT"}},
                                         {Call::create_file, {0x0020}, {"B.DAT"}}}));
}

// Every failure the file table records, with the file number recorded.

TEST_F(TextFiles, OpeningAnOpenSlotIsRefusedAndLeavesTheFileOpen) {
    write_file("A.DAT", "first\r\n");
    write_file("B.DAT", "second\r\n");
    open(2, "A.DAT", FileMode::input);
    // An output open would empty B.DAT, so its kept contents show that the refusal comes before
    // the create. Slot 2 must go on reading A.DAT afterwards.
    open(2, "B.DAT", FileMode::output);
    EXPECT_EQ(error().code, error_file_already_open);
    EXPECT_EQ(error().file, 2);
    EXPECT_EQ(read_file("B.DAT"), "second\r\n");
    clear_error();
    EXPECT_EQ(read_text(2), "first");
}

TEST_F(TextFiles, FileNumbersOutsideOneToFourAreBad) {
    write_file("A.DAT", "x\r\n");
    size_t calls = pc.m.test.calls().size();
    // 257 has 1 as its low byte, so a number cut down to eight bits would reach slot 1.
    for (uint16_t number : {uint16_t(0), uint16_t(5), uint16_t(256 + 1)}) {
        // Clears after each check, as the next call would otherwise do nothing and the old error
        // would pass for its own.
        auto expect_bad = [&](const char* what) {
            EXPECT_EQ(error().code, error_bad_file_number) << what << " " << number;
            clear_error();
        };
        open(number, "A.DAT", FileMode::output);
        expect_bad("open");
        read_byte(number);
        expect_bad("read_byte");
        write_byte(number, 'x');
        expect_bad("write_byte");
        write_text(number, "x");
        expect_bad("write_item");
        close_file(number);
        expect_bad("close_file");
    }
    EXPECT_EQ(read_file("A.DAT"), "x\r\n");
    EXPECT_EQ(pc.m.test.calls().size(), calls) << "no platform call at all";
}

TEST_F(TextFiles, SlotsRefuseWhatTheirModeDoesNotAllow) {
    write_file("IN.DAT", "x\r\n");
    open(1, "IN.DAT", FileMode::input);
    open(2, "OUT.DAT", FileMode::output);
    write_byte(1, 'y');
    EXPECT_EQ(error().code, error_read_only);
    EXPECT_EQ(error().file, 1);
    clear_error();
    read_byte(2);
    EXPECT_EQ(error().code, error_write_only);
    EXPECT_EQ(error().file, 2);
    clear_error();
    read_byte(3);
    EXPECT_EQ(error().code, error_file_not_open);
    EXPECT_EQ(error().file, 3);
    clear_error();
    write_byte(4, 'z');
    EXPECT_EQ(error().code, error_file_not_open);
    EXPECT_EQ(error().file, 4);
    clear_error();
    // Closing an unopened slot by its number is an error, whereas close_all_files passes over such
    // slots without recording one.
    close_file(3);
    EXPECT_EQ(error().code, error_file_not_open);
    EXPECT_EQ(error().file, 3);
}

TEST_F(TextFiles, AClosedSlotIsNotOpenWhateverItsLastMode) {
    open(2, "OUT.DAT", FileMode::output);
    close_file(2);
    // The slot's last mode was output, which alone would give error_write_only; whether the slot
    // is open has to be decided first.
    read_byte(2);
    EXPECT_EQ(error().code, error_file_not_open);
}

// dos_error is what the platform is made to return and code is what must be recorded for it; name
// goes into the test's name.
struct PlatformRefusal {
    std::string name;
    uint16_t dos_error;
    uint8_t code;
};

void PrintTo(const PlatformRefusal& c, std::ostream* os) { *os << c.name; }

class OpenRefusals : public TextFiles, public ::testing::WithParamInterface<PlatformRefusal> {};

TEST_P(OpenRefusals, AreRecordedThroughTheMapping) {
    write_file("A.DAT", "x\r\n");
    pc.m.test.fail(Call::open_file, 1, GetParam().dos_error);
    open(3, "A.DAT", FileMode::input);
    EXPECT_EQ(error().code, GetParam().code);
    EXPECT_EQ(error().file, 3);
    EXPECT_EQ(slot(3).flags & flag_open, 0);
}

// Invalid handle and invalid format share error_bad_file_name, so the recorded code does not
// always tell which DOS error came in.
INSTANTIATE_TEST_SUITE_P(
    Mapping, OpenRefusals,
    ::testing::Values(PlatformRefusal{"NotFound", dos_error_file_not_found, error_file_not_found},
                      PlatformRefusal{"PathNotFound", dos_error_path_not_found, error_path},
                      PlatformRefusal{"NoHandle", dos_error_too_many_open_files, error_dos_file_limit},
                      PlatformRefusal{"Denied", dos_error_access_denied, error_denied_access},
                      PlatformRefusal{"InvalidHandle", dos_error_invalid_handle, error_bad_file_name},
                      PlatformRefusal{"InvalidFormat", dos_error_invalid_format, error_bad_file_name},
                      PlatformRefusal{"Other", dos_error_general_failure, error_disk}),
    [](const auto& info) { return info.param.name; });

TEST_F(TextFiles, RealFileStatesGiveTheirCodes) {
    open(1, "MISSING.DAT", FileMode::input);
    EXPECT_EQ(error().code, error_file_not_found);
    EXPECT_EQ(error().file, 1);
    clear_error();

    // There is no directory A, so it is the path that fails and not the file's name.
    open(2, "A/B", FileMode::input);
    EXPECT_EQ(error().code, error_path);
    EXPECT_EQ(error().file, 2);
    clear_error();

    write_file("RO.DAT", "x");
    chmod("RO.DAT", 0444);
    open(3, "RO.DAT", FileMode::output);
    EXPECT_EQ(error().code, error_denied_access);
    EXPECT_EQ(error().file, 3);
    EXPECT_EQ(read_file("RO.DAT"), "x");
    clear_error();

    // A limit of zero leaves no handle to give out, so the create is refused as if too many files
    // were open.
    state_of(pc.m).files.handle_limit = 0;
    open(4, "NEW.DAT", FileMode::output);
    EXPECT_EQ(error().code, error_dos_file_limit);
    EXPECT_EQ(error().file, 4);
}

TEST_F(TextFiles, AnInvalidAccessCodeIsPassedOverAndTheSlotStaysClosed) {
    write_file("A.DAT", "x\r\n");
    pc.m.test.fail(Call::open_file, 1, dos_error_invalid_access_code);
    open(2, "A.DAT", FileMode::input);
    EXPECT_EQ(error().code, 0);
    // No error and no file number are left behind, so the caller learns of the failed open at the
    // next use of the slot.
    EXPECT_EQ(error_state().current_file, 0);
    read_byte(2);
    EXPECT_EQ(error().code, error_file_not_open);
    EXPECT_EQ(error().file, 2);
}

TEST_F(TextFiles, AFailedBlockReadIsAFatalNetworkError) {
    write_file("A.DAT", "x\r\n");
    open(2, "A.DAT", FileMode::input);
    // Set after the open: the fault strikes the first block read, which comes with the first item.
    pc.m.test.fail(Call::read_file, 1, dos_error_read_fault);
    read_text(2);
    EXPECT_EQ(error().code, error_fatal_network);
    EXPECT_EQ(error().file, 2);
    EXPECT_NE(slot(2).flags & flag_open, 0) << "a failed read leaves the file open";
}

TEST_F(TextFiles, AFailedBlockWriteIsAFatalNetworkErrorAndAShortOneDiskFull) {
    struct {
        bool short_write;
        uint8_t code;
    } cases[] = {{false, error_fatal_network}, {true, error_disk_full}};
    for (auto c : cases) {
        clear_error();
        open(1, "OUT.DAT", FileMode::output);
        // 127 bytes leave the block one short, so the fault can be set up just before the write
        // that sends it out.
        for (int i = 0; i < 127; ++i) write_byte(1, 'w');
        // Room for 100 of the 128 bytes gives a short write, which DOS reports by its count and
        // not as an error.
        if (c.short_write) pc.m.test.limit_space(100);
        else pc.m.test.fail(Call::write_file, 1, dos_error_write_fault);
        write_byte(1, 'w');  // the block is full and goes to the file
        EXPECT_EQ(error().code, c.code);
        EXPECT_EQ(error().file, 1);
        clear_error();
        // The room returns before the close and before the next round, which opens the same file
        // again.
        pc.m.test.limit_space(1u << 30);
        close_file(1);
    }
}

TEST_F(TextFiles, WhileAnErrorIsPendingNothingIsDone) {
    write_file("A.DAT", "x\r\n");
    open(1, "A.DAT", FileMode::input);
    open(2, "OUT.DAT", FileMode::output);
    // The opens above have to come first, since with this error pending they would do nothing.
    set_error(error_disk);
    size_t calls = pc.m.test.calls().size();
    open(3, "NEW.DAT", FileMode::output);
    read_byte(1);
    write_byte(2, 'x');
    write_text(2, "item");
    write_item(2, int16_t(5));
    EXPECT_EQ(pc.m.test.calls().size(), calls) << "no platform call";
    EXPECT_FALSE(file_exists("NEW.DAT"));
    EXPECT_EQ(error().code, error_disk);
    // Not even the position moved, so the refused read has used up no byte of the file.
    EXPECT_EQ(slot(1).buffer_pos, 0);
    EXPECT_EQ(slot(2).flags & flag_dirty, 0);
    // The closes still work.
    close_all_files();
    EXPECT_EQ(slot(1).flags & flag_open, 0);
    EXPECT_EQ(slot(2).flags & flag_open, 0);
    for (auto& handle : state_of(pc.m).files.handles) EXPECT_LT(handle.descriptor, 0) << "every handle closed";
}

TEST_F(TextFiles, ARefusedCloseIsFileNotFound) {
    write_file("A.DAT", "x\r\n");
    open(2, "A.DAT", FileMode::input);
    // At an open this same DOS error gives error_bad_file_name; a refused close has a code of its
    // own.
    pc.m.test.fail(Call::close_file, 1, dos_error_invalid_handle);
    close_file(2);
    EXPECT_EQ(error().code, error_file_not_found);
    EXPECT_EQ(error().file, 2);
    // The slot is given up although the platform refused, so a further close would find it not
    // open.
    EXPECT_EQ(slot(2).flags & flag_open, 0);
}

// A close whose last block cannot be written: the slot stays open but clean,
// so the closing pass at the program's end closes it without writing.
TEST_F(TextFiles, AFailedLastBlockKeepsTheSlotOpenAndCleanForTheNextClose) {
    open(1, "OUT.DAT", FileMode::output);
    write_text(1, "data");
    // The padded block needs 128 bytes and finds room for 10. The first pass stops before the
    // platform's close, which is why a single close is counted at the end.
    pc.m.test.limit_space(10);
    close_all_files();
    EXPECT_EQ(error().code, error_disk_full);
    EXPECT_EQ(error().file, 1);
    EXPECT_NE(slot(1).flags & flag_open, 0);
    EXPECT_EQ(slot(1).flags & flag_dirty, 0);
    size_t writes = dos_calls(Call::write_file);
    close_all_files();
    EXPECT_EQ(slot(1).flags & flag_open, 0);
    EXPECT_EQ(dos_calls(Call::write_file), writes) << "closed without writing";
    EXPECT_EQ(dos_calls(Call::close_file), 1u);
}

// close_all_files hands each close's error to the trap at once, before the next slot.
std::vector<std::pair<int, int>> trapped;
void record_trap() { trapped.push_back({error_state().code, error_state().file}); }

TEST_F(TextFiles, CloseAllFilesChecksEachFailingCloseAtOnce) {
    trapped.clear();
    for (uint16_t n : {1, 2, 3}) {
        open(n, "OUT" + std::to_string(n) + ".DAT", FileMode::output);
        write_text(n, "x");
    }
    // Both numbers count from here, and the refused write counts as well: write 3 belongs to slot
    // 3, and slot 2 gets through between them.
    pc.m.test.fail(Call::write_file, 1, dos_error_write_fault);
    pc.m.test.fail(Call::write_file, 3, dos_error_write_fault);
    set_error_trap(record_trap);
    close_all_files();
    // Had the errors been looked at once after the last slot, a single pair would stand here.
    EXPECT_EQ(trapped, (std::vector<std::pair<int, int>>{{error_fatal_network, 1}, {error_fatal_network, 3}}));
    EXPECT_EQ(read_file("OUT2.DAT"), "x\r\n" + eof_bytes(125)) << "the slot between still closed";
    EXPECT_EQ(slot(2).flags & flag_open, 0);
}

TEST_F(TextFiles, DosNameIsZeroTerminatedInTheDataArea) {
    TextValue name("QTV.DAT");
    // The text carries its length in front, while DOS wants a zero at the end. The converted copy
    // lives in the file table, so a later call may overwrite it.
    const char* dos = dos_name(name.bytes);
    EXPECT_STREQ(dos, "QTV.DAT");
    EXPECT_EQ(dos, file_table().name);
    // The longest text that a length byte allows; with its zero it needs 256 bytes in the name
    // area.
    TextValue full(std::string(255, 'N'));
    EXPECT_EQ(std::string(dos_name(full.bytes)), std::string(255, 'N'));
}

}  // namespace
