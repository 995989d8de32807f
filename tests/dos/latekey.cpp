// LATEKEY TICKS KEY PROGRAM [TAIL]: runs PROGRAM as a child while the clock's
// interrupt, TICKS ticks on (hex, as KEY), puts KEY (scan code, character in hex) into the
// BIOS buffer and notes the tick count of that moment at 0040:00F0.
// LATEKEY /C ...: started as the command processor, appends the tick count
// of its start and the noted one to LATEKEY.OUT (two words each).
#include "tests/dos/tool.h"

using namespace tool;

extern "C" {
volatile uint16_t late_key_countdown;
volatile uint16_t late_key_code;
volatile uint32_t late_key_previous;  // the clock hook that was there
void late_key_handler();
}

asm(R"(
    .pushsection .text.late_key_handler, "ax", @progbits
    .code16
    .globl late_key_handler
late_key_handler:
    cmpw $0, %cs:late_key_countdown
    je 1f
    decw %cs:late_key_countdown
    jnz 1f
    pushw %ax
    pushw %cx
    pushw %ds
    movw %cs:late_key_code, %cx
    movb $0x05, %ah
    int $0x16
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x6C, %ax
    movw %ax, 0xF0
    popw %ds
    popw %cx
    popw %ax
1:  ljmp *%cs:late_key_previous
    .code16gcc
    .popsection
)");

namespace {

constexpr uint8_t clock_hook = 0x1C;
constexpr uint16_t bda_ticks = 0x6C;
constexpr uint16_t noted_tick = 0xF0;  // the inter-application area

uint8_t record_start() {
    static uint16_t words[2];
    words[0] = memory_read_word(bios_data_segment, bda_ticks);
    words[1] = memory_read_word(bios_data_segment, noted_tick);
    uint16_t handle = open_for_append("LATEKEY.OUT");
    if (handle == 0) return 2;
    write(handle, words, sizeof words);
    close(handle);
    return 0;
}

}  // namespace

uint8_t tool_main() {
    static char word[80];
    static char program[80];
    Tail tail;
    if (!tail.next_word(word, sizeof word)) return 1;
    if (word[0] == '/') return record_start();
    late_key_countdown = hex_value(word);
    if (!tail.next_word(word, sizeof word) || !tail.next_word(program, sizeof program)) return 1;
    late_key_code = hex_value(word);
    memory_write_word(bios_data_segment, noted_tick, 0xFFFF);  // not yet
    Registers& old = dos(0x3500 | clock_hook);
    late_key_previous = uint32_t(old.es) << 16 | old.bx;
    dos(0x2500 | clock_hook, 0, 0, near_offset(reinterpret_cast<const void*>(&late_key_handler)));
    bool ran = run_child(program, tail);
    prepare(0x2500 | clock_hook, 0, 0, uint16_t(late_key_previous)).ds = uint16_t(late_key_previous >> 16);
    issue(interrupt::dos);
    return ran ? 0 : 3;
}
