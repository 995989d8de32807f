/* The DOS test programs: a flat .COM image, then their own stack. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .image : {
        KEEP(*(.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        *(.bss .bss.* COMMON)
    }
    . = ALIGN(16);
    qtv_data_area = .;                 /* the platform's program.cpp names it */
    tool_stack_top = . + 0x1000;
    tool_block_paragraphs = (tool_stack_top + 15) / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(tool_stack_top <= 0xFFF0, "the test program does not fit in one segment")
