// Decoding the DIV or IDIV at a divide error: its length and width.
#include "platform/pc/division_decode.h"

namespace {

constexpr uint8_t operand_size_prefix = 0x66;
constexpr uint8_t address_size_prefix = 0x67;
constexpr uint8_t segment_prefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65};  // ES CS SS DS FS GS
constexpr uint8_t group3_byte = 0xF6;
constexpr uint8_t group3_word = 0xF7;
constexpr uint8_t div_extension = 6;
constexpr uint8_t idiv_extension = 7;
constexpr uint8_t register_mode = 3;
constexpr uint8_t sib_follows = 4;          // rm, 32-bit addressing
constexpr uint8_t displacement_only16 = 6;  // rm with mod 0, 16-bit addressing
constexpr uint8_t displacement_only32 = 5;  // rm with mod 0 and SIB base with mod 0, 32-bit

bool is_segment_prefix(uint8_t byte) {
    for (uint8_t prefix : segment_prefixes)
        if (byte == prefix) return true;
    return false;
}

// Bytes of SIB and displacement after the ModRM byte; `sib` is the byte after it.
uint8_t addressing_bytes(uint8_t modrm, uint8_t sib, bool address32) {
    uint8_t mode = modrm >> 6, rm = modrm & 7;
    if (mode == register_mode) return 0;
    if (!address32) {
        if (mode == 0) return rm == displacement_only16 ? 2 : 0;
        return mode == 1 ? 1 : 2;
    }
    uint8_t extra = 0;
    if (rm == sib_follows) {
        extra = 1;
        rm = sib & 7;  // the base decides about a displacement when mod is 0
    }
    if (mode == 0) return static_cast<uint8_t>(extra + (rm == displacement_only32 ? 4 : 0));
    return static_cast<uint8_t>(extra + (mode == 1 ? 1 : 4));
}

}  // namespace

Division decode_division(const uint8_t* code) {
    bool operand32 = false, address32 = false;
    uint8_t at = 0;
    for (;; ++at) {
        if (at + 1 >= longest_instruction) return {0, 0};  // no room for opcode and ModRM
        uint8_t byte = code[at];
        if (byte == operand_size_prefix) operand32 = true;
        else if (byte == address_size_prefix) address32 = true;
        else if (!is_segment_prefix(byte)) break;
    }
    uint8_t opcode = code[at];
    if (opcode != group3_byte && opcode != group3_word) return {0, 0};
    uint8_t modrm = code[at + 1];
    uint8_t extension = (modrm >> 3) & 7;
    if (extension != div_extension && extension != idiv_extension) return {0, 0};
    uint8_t sib = at + 2 < longest_instruction ? code[at + 2] : 0;
    uint8_t length = static_cast<uint8_t>(at + 2 + addressing_bytes(modrm, sib, address32));
    if (length > longest_instruction) return {0, 0};
    uint8_t width = opcode == group3_byte ? 1 : operand32 ? 4 : 2;
    return {length, width};
}
