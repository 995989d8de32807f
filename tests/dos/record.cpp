// RECORD OUTFILE PROGRAM [TAIL]: runs PROGRAM as a child with TAIL, then
// appends to OUTFILE what it left behind: exit code, video mode, cursor,
// shift state, the ROM model byte and both text pages.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

struct __attribute__((packed)) Header {
    char magic[4];
    uint8_t exec_failed;
    uint8_t exit_code;         // INT 21h AH=4Dh: AL
    uint8_t termination_type;  // AH
    uint8_t video_mode;        // INT 10h AH=0Fh: AL
    uint8_t columns;           // AH
    uint8_t cursor_row, cursor_column, cursor_start, cursor_end;
    uint8_t shift_state;
    uint8_t model;  // F000:FFFE
    uint8_t reserved;
};
static_assert(sizeof(Header) == 16, "the host reads 16 bytes");

}  // namespace

uint8_t tool_main() {
    static char out_name[80];
    static char program[80];
    static Header header;
    Tail tail;
    if (!tail.next_word(out_name, sizeof out_name) || !tail.next_word(program, sizeof program)) return 1;

    header.exec_failed = run_child(program, tail) ? 0 : 1;

    Registers& code = dos(0x4D00);
    header.exit_code = code.al;
    header.termination_type = code.ah;
    Registers& mode = call(interrupt::video, 0x0F00);
    header.video_mode = mode.al;
    header.columns = mode.ah;
    Registers& cursor = call(interrupt::video, 0x0300);
    header.cursor_row = cursor.dh;
    header.cursor_column = cursor.dl;
    header.cursor_start = cursor.ch;
    header.cursor_end = cursor.cl;
    header.shift_state = memory_read_byte(bios_data_segment, bda_shift_state);
    header.model = memory_read_byte(rom_segment, rom_model_offset);
    header.magic[0] = 'R', header.magic[1] = 'E', header.magic[2] = 'C', header.magic[3] = 'D';

    uint16_t handle = open_for_append(out_name);
    if (handle == 0) return 2;
    write(handle, &header, sizeof header);
    write_far(handle, colour_text_segment, 0, text_page_bytes);
    write_far(handle, mono_text_segment, 0, text_page_bytes);
    close(handle);
    return 0;
}
