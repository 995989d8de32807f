// STACKRUN OUTFILE PROGRAM [TAIL]: fills the largest free block with a
// pattern, frees it, runs PROGRAM there as a child with TAIL, then writes
// the first 64 KiB of that memory to OUTFILE. DOS clears neither the block
// it loads a .COM into nor the one it frees, so the host can find in the
// dump how deep the child's stack went.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

struct __attribute__((packed)) ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

constexpr uint8_t pattern = 0xA5;          // the host test knows it too
constexpr uint16_t dump_paragraphs = 0x1000;  // 64 KiB
constexpr uint16_t half_dump = 0x8000;

}  // namespace

uint8_t tool_main() {
    static char out_name[80];
    static char program[80];
    static uint8_t child_tail[128];
    static uint8_t fcb[16];
    static ExecBlock block;
    Tail tail;
    if (!tail.next_word(out_name, sizeof out_name) || !tail.next_word(program, sizeof program)) return 1;

    uint8_t length = tail.rest_length();
    const uint8_t* rest = tail.rest();
    uint8_t n = 0;
    while (n < length && rest[n] != '\r' && n < 126) {
        child_tail[1 + n] = rest[n];
        ++n;
    }
    child_tail[0] = n;
    child_tail[1 + n] = '\r';

    uint16_t largest = dos(0x4800, 0xFFFF).bx;
    if (largest < dump_paragraphs) return 3;
    Registers& allocated = dos(0x4800, largest);
    if (carry(allocated)) return 4;
    uint16_t area = allocated.ax;
    for (uint16_t p = 0; p < dump_paragraphs; ++p)
        for (uint16_t i = 0; i < 16; ++i) memory_write_byte(static_cast<uint16_t>(area + p), i, pattern);
    prepare(0x4900).es = area;
    if (carry(issue(interrupt::dos))) return 5;

    uint16_t segment = program_segment();
    block = {0, near_offset(child_tail), segment, near_offset(fcb), segment, near_offset(fcb), segment};
    Registers& r = prepare(0x4B00, near_offset(&block), 0, near_offset(program));
    issue(interrupt::dos);
    if (carry(r)) return 6;

    uint16_t handle = open_for_append(out_name);
    if (handle == 0) return 2;
    write_far(handle, area, 0, half_dump);
    write_far(handle, static_cast<uint16_t>(area + half_dump / 16), 0, half_dump);
    close(handle);
    return 0;
}
