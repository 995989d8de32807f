// INT 21h vectors, memory block, load-and-execute and terminate.
#include "platform/dos_process.h"

#include "platform/pc/registers.h"

namespace {
constexpr uint8_t terminate = 0x00;
constexpr uint8_t set_vector = 0x25;
constexpr uint8_t get_vector = 0x35;
constexpr uint8_t resize_block = 0x4A;
constexpr uint16_t load_and_execute = 0x4B00;
}  // namespace

FarAddress dos_get_vector(uint8_t number) {
    Registers& r = call(interrupt::dos, pair(get_vector, number));
    return {r.bx, r.es};
}

void dos_set_vector(uint8_t number, FarAddress handler) {
    prepare(pair(set_vector, number), 0, 0, handler.offset).ds = handler.segment;
    issue(interrupt::dos);
}

// Here and in the load-and-execute, DOS clears the carry that interrupt_call
// sets going in when it succeeds.
ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    prepare(high(resize_block), paragraphs).es = segment;
    Registers& r = issue(interrupt::dos);
    return {carry(r), r.bx};
}

// interrupt_call keeps SS:SP in code-segment variables and DS on the stack,
// so both come back even from a DOS that loses every register here.
DosResult dos_load_and_execute(FarAddress path, FarAddress parameter_block) {
    Registers& r = prepare(load_and_execute, parameter_block.offset, 0, path.offset);
    r.ds = path.segment;
    r.es = parameter_block.segment;
    issue(interrupt::dos);
    return {carry(r), r.ax};
}

// CS is the PSP in a .COM, as AH=00h needs.
void dos_terminate() {
    call(interrupt::dos, high(terminate));
    __builtin_unreachable();
}
