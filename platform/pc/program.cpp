// The launcher as DOS loaded it: a .COM, so CS = DS = ES = SS = PSP, and the
// data area lies behind the image where the linker script puts it.
#include "platform/program.h"

#include "platform/dos_process.h"
#include "platform/machine.h"
#include "platform/pc/division_decode.h"
#include "platform/pc/registers.h"
#include "platform/pc_addresses.h"

extern "C" {
extern uint8_t qtv_data_area[];  // linker script: paragraph-aligned, behind the image
void qtv_break_entry();
void qtv_divide_entry();
// Where the two entries pass on what they do not handle: the vectors they replaced.
extern FarAddress qtv_previous_break;
extern FarAddress qtv_previous_divide;
}

uint16_t program_psp_segment() { return program_segment(); }

uint16_t program_image_paragraphs() { return static_cast<uint16_t>(near_offset(qtv_data_area) >> 4); }

uint8_t* program_memory(uint16_t offset) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset)); }

FarAddress program_far_address(const void* pointer) { return {near_offset(pointer), program_segment()}; }

// Each entry is asked for just before it is installed, so the vector found
// then is the one it stands in for.
static FarAddress entry(void (*stub)(), uint8_t vector, FarAddress& previous) {
    FarAddress self{near_offset(reinterpret_cast<const void*>(stub)), program_segment()};
    FarAddress current = dos_get_vector(vector);
    if (current.offset != self.offset || current.segment != self.segment) previous = current;
    return self;
}

FarAddress program_break_handler_entry() { return entry(qtv_break_entry, break_vector, qtv_previous_break); }

FarAddress program_divide_handler_entry() { return entry(qtv_divide_entry, divide_error_vector, qtv_previous_divide); }

// What the divide-error entry pushes, lowest address first, over what the CPU pushed.
struct DivideFrame {
    uint16_t gs, fs, es, ds;
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
    uint16_t ip, cs, flags;
};

// Called by the divide-error entry when the handler chose to continue: the
// division is skipped with quotient and remainder both 0.
extern "C" __attribute__((regparm(3))) void qtv_step_over_division(DivideFrame& frame) {
    uint8_t code[longest_instruction];
    for (uint8_t i = 0; i < longest_instruction; ++i)
        code[i] = memory_read_byte(frame.cs, static_cast<uint16_t>(frame.ip + i));
    Division division = decode_division(code);
    if (division.length == 0) return;  // INT 0 issued by software: back to after it
    frame.ip = static_cast<uint16_t>(frame.ip + division.length);
    constexpr uint32_t upper_half = 0xFFFF0000u;
    if (division.width == 4) {
        frame.eax = 0;
        frame.edx = 0;
    } else {
        frame.eax &= upper_half;  // AL and AH, or AX
        if (division.width == 2) frame.edx &= upper_half;
    }
}

asm(R"(
    .pushsection .data.qtv_program, "aw", @progbits
    .balign 4
    .globl qtv_previous_break, qtv_previous_divide
qtv_previous_break:
    .long 0
qtv_previous_divide:
    .long 0
saved_stack:
    .long 0
    .popsection

    .pushsection .text.qtv_program, "ax", @progbits
    .code16
    .globl program_run_saving_stack
program_run_saving_stack:
    # EAX = body. The registers the caller keeps go under the saved position.
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %cs:saved_stack
    calll *%eax
resume:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    .globl program_return_to_saved_stack
program_return_to_saved_stack:
    movw %cs, %ax
    movw %ax, %ss                  # blocks interrupts until SP is set too
    movl %cs:saved_stack, %esp
    movw %ax, %ds
    movw %ax, %es
    cld
    sti                            # a handler may have come here with interrupts off
    jmp resume

    # SS tells whose code was interrupted: only the launcher's own is handled here.
    .globl qtv_break_entry
qtv_break_entry:
    pushw %ax
    pushw %bx
    movw %ss, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    popw %bx
    popw %ax
    jne 1f
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    cld
    sti
    calll break_handler             # ends the run, never returns
1:  ljmpw *%cs:qtv_previous_break

    .globl qtv_divide_entry
qtv_divide_entry:
    pushw %ax
    pushw %bx
    movw %ss, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    popw %bx
    popw %ax
    jne 1f
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    cld
    sti
    calll divide_error_handler      # returns on C; S ends the run
    movl %esp, %eax
    calll qtv_step_over_division
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    iretw
1:  ljmpw *%cs:qtv_previous_divide
    .code16gcc
    .popsection
)");
