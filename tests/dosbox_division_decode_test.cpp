// The decoder with which the divide-error entry steps over a faulting
// DIV or IDIV: every prefix, operand width and addressing form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/division_decode.h"

namespace {

// Feeds hand-assembled instruction bytes to decode_division and checks the length and operand
// width it reports, where length 0 means the bytes are not a division to step over. The table of
// valid forms and the list of other instructions go through decode(), which pads each entry; the
// prefix test passes buffers that it fills itself.
struct Case {
    const char* form;
    std::vector<uint8_t> bytes;
    // Both are in bytes, and length counts the prefixes too: 66 67 F7 34 5E is two prefixes,
    // opcode, ModRM and SIB, so length 5, with width 4 from the 66h.
    uint8_t length, width;
};

// decode_division takes a bare pointer and cannot know where the bytes end, so a short form is
// padded to keep any reading ahead inside the vector.
Division decode(std::vector<uint8_t> bytes) {
    bytes.resize(longest_instruction, 0x90);  // what follows does not count
    return decode_division(bytes.data());
}

TEST(DivisionDecode, LengthAndWidthOfEveryForm) {
    const Case cases[] = {
        {"div bl", {0xF6, 0xF3}, 2, 1},
        {"idiv cl", {0xF6, 0xF9}, 2, 1},
        {"div bx", {0xF7, 0xF3}, 2, 2},
        {"idiv word [si]", {0xF7, 0x3C}, 2, 2},
        {"div word [0x1234]", {0xF7, 0x36, 0x34, 0x12}, 4, 2},
        {"div byte [bx+7]", {0xF6, 0x77, 0x07}, 3, 1},
        {"div word [bp+di+0x1234]", {0xF7, 0xB3, 0x34, 0x12}, 4, 2},
        {"div ebx", {0x66, 0xF7, 0xF3}, 3, 4},
        {"idiv dword [bx]", {0x66, 0xF7, 0x3F}, 3, 4},
        {"div word cs:[bx+si]", {0x2E, 0xF7, 0x30}, 3, 2},
        {"div byte es:[di]", {0x26, 0xF6, 0x35}, 3, 1},
        {"div dword fs:[0x10]", {0x64, 0x66, 0xF7, 0x36, 0x10, 0x00}, 6, 4},
        {"div word [eax]", {0x67, 0xF7, 0x30}, 3, 2},
        {"div word [0x00001234]", {0x67, 0xF7, 0x35, 0x34, 0x12, 0, 0}, 7, 2},
        {"div word [ebp+8]", {0x67, 0xF7, 0x75, 0x08}, 4, 2},
        {"div word [esi+0x100]", {0x67, 0xF7, 0xB6, 0, 1, 0, 0}, 7, 2},
        {"div dword [esp]", {0x67, 0x66, 0xF7, 0x34, 0x24}, 5, 4},
        {"div dword [esi+ebx*2]", {0x66, 0x67, 0xF7, 0x34, 0x5E}, 5, 4},
        {"div word [ebx*4+0x20]", {0x67, 0xF7, 0x34, 0x9D, 0x20, 0, 0, 0}, 8, 2},
        {"div word [eax+ecx+5]", {0x67, 0xF7, 0x74, 0x08, 0x05}, 5, 2},
        {"div word [eax+ecx*8+0x400]", {0x67, 0xF7, 0xB4, 0xC8, 0, 4, 0, 0}, 8, 2},
        {"idiv byte gs:[ebx+eax*1+1]", {0x65, 0x67, 0xF6, 0x7C, 0x03, 0x01}, 6, 1},
        {"repeated prefixes", {0x66, 0x66, 0x3E, 0x67, 0xF7, 0x30}, 6, 4},
    };
    for (const Case& c : cases) {
        Division d = decode(c.bytes);
        EXPECT_EQ(d.length, c.length) << c.form;
        EXPECT_EQ(d.width, c.width) << c.form;
    }
}

TEST(DivisionDecode, OtherInstructionsAreNotSteppedOver) {
    // Bits 5 to 3 of the ModRM byte pick the operation under F6h and F7h: F3h is 11 110 011, so
    // /6, DIV, and F9h gives /7, IDIV. The same opcode with another number must be refused.
    const std::vector<uint8_t> others[] = {
        {0xF7, 0xE3},        // mul bx: /4
        {0xF7, 0xEB},        // imul bx: /5
        {0xF6, 0xD0},        // not al: /2
        {0xF7, 0x06, 1, 0},  // test word [1], imm: /0
        {0x90},              // nop, after a software INT 0
        {0xCD, 0x00},
        {0x66, 0x90},
    };
    for (const auto& bytes : others) EXPECT_EQ(decode(bytes).length, 0) << int(bytes[0]) << " " << int(bytes[1]);
}

TEST(DivisionDecode, EndlessPrefixesAreNoInstruction) {
    // No opcode turns up within the limit, so the prefix scan has to stop by itself.
    std::vector<uint8_t> prefixes(longest_instruction, 0x66);
    EXPECT_EQ(decode_division(prefixes.data()).length, 0);
    std::vector<uint8_t> longest(13, 0x3E);  // 13 prefixes, opcode and ModRM: 15 bytes, still valid
    longest.push_back(0xF7);
    longest.push_back(0xF3);
    EXPECT_EQ(decode_division(longest.data()).length, 15);
    // The vector holds only 15 bytes, without the high displacement byte, so the decoder must
    // refuse by the count and not read the sixteenth.
    std::vector<uint8_t> too_long(12, 0x3E);  // 12 prefixes and div word [0x1234]: 16 bytes
    for (uint8_t b : {0xF7, 0x36, 0x34}) too_long.push_back(b);
    EXPECT_EQ(decode_division(too_long.data()).length, 0);
}

}  // namespace
