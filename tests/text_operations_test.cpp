// Tests of the text operations.
#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "console/machine_memory.h"
#include "console/text_operations.h"
#include "virtual_pc_fixture.h"

namespace {

std::string as_string(Text t) { return std::string(reinterpret_cast<const char*>(t + 1), t[0]); }

struct TextBuffer {
    uint8_t bytes[256] = {};
    explicit TextBuffer(const std::string& s) {
        bytes[0] = uint8_t(s.size());
        for (size_t i = 0; i < s.size(); ++i) bytes[1 + i] = uint8_t(s[i]);
    }
};

class TextOperations : public ::testing::Test {
protected:
    void SetUp() override { prepare_core(); }
    VirtualPc pc;
};

TEST_F(TextOperations, BinaryTextShowsSixteenDigitsMostSignificantFirst) {
    EXPECT_EQ(as_string(binary_text(0)), std::string(16, '0'));
    EXPECT_EQ(as_string(binary_text(0xFFFF)), std::string(16, '1'));
    EXPECT_EQ(as_string(binary_text(uint16_t(-1))), std::string(16, '1'));
    EXPECT_EQ(as_string(binary_text(32)), "0000000000100000");
    EXPECT_EQ(as_string(binary_text(0x8001)), "1000000000000001");
}

TEST_F(TextOperations, PartsTakeTheirEndsAndStopAtTheLength) {
    TextBuffer sixteen("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(as_string(right_part(sixteen.bytes, 6)), "KLMNOP");
    EXPECT_EQ(as_string(right_part(sixteen.bytes, 20)), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(as_string(right_part(sixteen.bytes, 0)), "");
    TextBuffer empty("");
    EXPECT_EQ(as_string(left_part(empty.bytes, 1)), "");
    TextBuffer six("qwerty");
    EXPECT_EQ(as_string(left_part(six.bytes, 1)), "q");
    EXPECT_EQ(as_string(left_part(six.bytes, 300)), "qwerty");
}

TEST_F(TextOperations, PartOfAPartWorksInPlace) {
    // The Num Lock test: the first of the last six binary digits is bit 5.
    EXPECT_EQ(as_string(left_part(right_part(binary_text(0x0020), 6), 1)), "1");
    EXPECT_EQ(as_string(left_part(right_part(binary_text(0xFFDF), 6), 1)), "0");
    TextBuffer text("abcdef");
    EXPECT_EQ(as_string(right_part(right_part(text.bytes, 4), 2)), "ef");
}

TEST_F(TextOperations, TextsEqualComparesLengthAndEveryByte) {
    TextBuffer a("Num"), same("Num"), longer("Num "), other("Nul"), empty1(""), empty2("");
    EXPECT_EQ(texts_equal(a.bytes, same.bytes), -1);
    EXPECT_EQ(texts_equal(a.bytes, longer.bytes), 0);
    EXPECT_EQ(texts_equal(a.bytes, other.bytes), 0);
    EXPECT_EQ(texts_equal(empty1.bytes, empty2.bytes), -1);
    EXPECT_EQ(text_length(longer.bytes), 4);
}

TEST_F(TextOperations, PollKeyGivesNothingOneCharacterOrAnExtendedPair) {
    state_of(pc.m).input_ended = false;
    EXPECT_EQ(as_string(poll_key()), "");
    pc.type("\r");
    pc.type(std::string("\0\x3B", 2));  // F1
    pc.type("\x03");                    // Ctrl+C is an ordinary key
    EXPECT_EQ(as_string(poll_key()), "\r");
    EXPECT_EQ(as_string(poll_key()), std::string("\0\x3B", 2));
    EXPECT_EQ(as_string(poll_key()), "\x03");
    EXPECT_EQ(as_string(poll_key()), "");
}

TEST_F(TextOperations, ShiftStateLowByteIsTheBiosByteWhateverTheHighByte) {
    state_of(pc.m).shift_state_high = 0x9C;
    state_of(pc.m).write(0x40, 0x17, 0x20);
    EXPECT_EQ(read_shift_state() & 0xFF, 0x20);
}

TEST_F(TextOperations, MemoryAccessIsByteZeroExtendedAndWordsLittleEndian) {
    poke_word(0x2000, 0x0010, 0x1234);
    EXPECT_EQ(peek_byte(0x2000, 0x0010), 0x34);
    EXPECT_EQ(peek_byte(0x2001, 0x0001), 0x12);  // the same byte through another segment
    state_of(pc.m).write(0x2000, 0x0020, 0xFF);
    EXPECT_EQ(peek_byte(0x2000, 0x0020), 0x00FF);  // zero-extended
    EXPECT_EQ(peek_byte(0xF000, 0xFFFE), 0xFC);
}

}  // namespace
