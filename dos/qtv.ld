/* QTV.COM: a flat image loaded at PSP:0100h, then the areas behind it. */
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
        *(.bss .bss.* COMMON)       /* the platform's few variables, zeros in the file */
    }
    qtv_image_end = .;

    . = ALIGN(16);
    qtv_data_area = .;
    qtv_stack_top = qtv_data_area + qtv_stack_top_offset;
    qtv_block_paragraphs = (qtv_data_area + qtv_block_bytes) / 16;

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}


ASSERT(_start == 0x100, "DOS enters a .COM at 100h: nothing may come before the start code")
ASSERT(qtv_data_area + qtv_block_bytes <= 0xFFF0, "the areas do not fit in one segment")
