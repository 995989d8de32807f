// Entry of the DOS test programs: a stack of their own behind the image, the
// block shrunk to image and stack, then tool_main; its result is the exit code.
#include "tests/dos/tool.h"

uint8_t tool_main();

extern "C" __attribute__((used, regparm(3))) void tool_exit(uint8_t code) {
    asm volatile("movb $0x4C, %%ah\n\tint $0x21" : : "a"(code));
    __builtin_unreachable();
}

extern "C" __attribute__((used)) void tool_run() { tool_exit(tool_main()); }

asm(R"(
    .pushsection .start, "ax", @progbits
    .code16
    .globl _start
_start:
    cld
    movl $tool_stack_top, %esp
    xorl %ebp, %ebp
    movw $tool_block_paragraphs, %bx
    movb $0x4A, %ah                # resize the block at ES = PSP
    int $0x21
    calll tool_run
    .code16gcc
    .popsection
)");
