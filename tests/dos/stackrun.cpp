// STACKRUN OUTFILE PROGRAM [TAIL]: fills the largest free block with a
// pattern, frees it, runs PROGRAM there as a child with TAIL, then writes
// the first 64 KiB of that memory to OUTFILE. DOS clears neither the block
// it loads a .COM into nor the one it frees, so the host can find in the
// dump how deep the child's stack went.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint8_t pattern = 0xA5;             // the host test knows it too
constexpr uint16_t dump_paragraphs = 0x1000;  // 64 KiB
constexpr uint16_t half_dump = 0x8000;

}  // namespace

uint8_t tool_main() {
    static char out_name[80];
    static char program[80];
    Tail tail;
    if (!tail.next_word(out_name, sizeof out_name) || !tail.next_word(program, sizeof program)) return 1;

    uint16_t largest = dos(0x4800, 0xFFFF).bx;
    if (largest < dump_paragraphs) return 3;
    Registers& allocated = dos(0x4800, largest);
    if (carry(allocated)) return 4;
    uint16_t area = allocated.ax;
    for (uint16_t p = 0; p < dump_paragraphs; ++p)
        for (uint16_t i = 0; i < 16; ++i) memory_write_byte(static_cast<uint16_t>(area + p), i, pattern);
    prepare(0x4900).es = area;
    if (carry(issue(interrupt::dos))) return 5;

    if (!run_child(program, tail)) return 6;

    uint16_t handle = open_for_append(out_name);
    if (handle == 0) return 2;
    write_far(handle, area, 0, half_dump);
    write_far(handle, static_cast<uint16_t>(area + half_dump / 16), 0, half_dump);
    close(handle);
    return 0;
}
