// Entry at 100h. DOS has set CS = DS = ES = SS = PSP and given the program
// its largest block, in which the areas behind the image must lie.
#include "memory/memory_areas.h"

// The layout of the areas, for the linker script: absolute symbols, offsets
// from the data area.
extern "C" __attribute__((used)) void qtv_area_symbols() {
    asm volatile(
        ".globl qtv_stack_top_offset, qtv_block_bytes\n\t"
        ".set qtv_stack_top_offset, %c0\n\t"
        ".set qtv_block_bytes, %c1"
        :
        : "i"(stack_top_offset), "i"(stack_top_offset + reserve_paragraphs * paragraph));
}

asm(R"(
    .pushsection .start, "ax", @progbits
    .code16
    .globl _start
_start:
    cld
    # The code is 386 code: on an 8086 or a 286 say so, in 8086 code, and leave.
    pushfw
    popw %ax
    movw %ax, %cx
    orw $0xF000, %ax               # FLAGS 12-15: stuck on on an 8086, off on a 286
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    andw $0xF000, %ax
    jz 2f
    cmpw $0xF000, %ax
    je 2f
    # The stack and the reserve must lie inside the block DOS gave.
    movw $qtv_block_paragraphs, %ax
    movw %cs, %cx
    addw %cx, %ax
    jc 1f
    cmpw %ax, 2                    # PSP:2, the segment just above the block
    jb 1f
    movl $qtv_stack_top, %esp      # clears the upper half as well
    xorl %ebp, %ebp
    calll start_up                 # never returns
2:  movw $processor_message, %dx
    movb $0x09, %ah                # write the text up to its '$'
    int $0x21
1:  movb $0x00, %ah                # terminate, exit code 0
    int $0x21
processor_message:
    .ascii "This program needs an 80386 or later processor.\r\n$"
    .code16gcc
    .popsection
)");
