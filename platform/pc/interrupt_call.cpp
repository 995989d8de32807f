// The interrupt-call primitive. Register offsets follow struct Registers:
// EAX 0, EBX 4, ECX 8, EDX 12, ESI 16, EDI 20, EBP 24, DS 28, ES 30, FLAGS 32.
#include "platform/pc/registers.h"

asm(R"(
    .pushsection .text.interrupt_call, "ax", @progbits
    .code16
    .globl interrupt_call
interrupt_call:
    # AL = the number, EDX = the register set (an offset in DS).
    movb %al, %cs:interrupt_number   # the INT below takes its number from here
    jmp 1f                           # and a jump makes an old CPU fetch it afresh
1:  pushfl
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushl %edx
    movw %ss, %cs:call_ss
    movl %esp, %cs:call_esp
    movl 0(%edx), %eax
    movl 4(%edx), %ebx
    movl 8(%edx), %ecx
    movl 16(%edx), %esi
    movl 20(%edx), %edi
    movl 24(%edx), %ebp
    movw 30(%edx), %es
    pushw 28(%edx)
    movl 12(%edx), %edx
    popw %ds
    stc                              # a service that does nothing is seen failing
    .byte 0xCD                       # INT
interrupt_number:
    .byte 0
    movw %cs:call_ss, %ss            # blocks interrupts until SP is back too
    movl %cs:call_esp, %esp
    pushfw
    pushw %ds
    pushl %edx
    movw %cs, %dx
    movw %dx, %ds
    movl 8(%esp), %edx               # the register set
    movl %eax, 0(%edx)
    movl %ebx, 4(%edx)
    movl %ecx, 8(%edx)
    popl 12(%edx)
    movl %esi, 16(%edx)
    movl %edi, 20(%edx)
    movl %ebp, 24(%edx)
    movw %es, 30(%edx)
    popw 28(%edx)
    popw 32(%edx)
    popl %edx
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    popfl
    retl

    .balign 4
call_esp:
    .long 0
call_ss:
    .word 0
    .code16gcc
    .popsection
)");

namespace {
Registers registers;
}

Registers& prepare(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    registers = Registers{};
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    registers.ds = registers.es = program_segment();
    return registers;
}

Registers& issue(uint8_t number) {
    interrupt_call(number, registers);
    return registers;
}
