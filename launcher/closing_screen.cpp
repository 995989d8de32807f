// The closing screen: QTV.SCR painted into the text page.
#include "launcher/closing_screen.h"
#include "console/machine_memory.h"
#include "console/text_console.h"
#include "files/binary_reads.h"
#include "files/error_trap.h"
#include "files/file_table.h"
#include "files/image_load.h"
#include "launcher/launcher.h"
#include "platform/pc_addresses.h"

namespace {

constexpr uint16_t screen_file = 1;
constexpr Literal screen_name = Literal{"QTV.SCR"};
constexpr uint16_t prompt_row = 23, prompt_column = 1;

}  // namespace

bool closing_image_fits(uint16_t offset, uint16_t length) {
    return length % 2 == 0 && length <= text_page_bytes && offset <= text_page_bytes - length;
}

void paint_closing_screen() {
    LauncherVariables& v = launcher_variables();
    move_cursor(prompt_row, prompt_column);
    show_cursor(1);
    open_file(screen_file, screen_name.bytes, FileMode::read_write);
    check_error();
    read_chars(screen_file, 1, launcher_texts().signature_text);
    read_word(screen_file, v.screen_offset);  // the segment word, replaced at once
    read_word(screen_file, v.screen_offset);
    read_word(screen_file, v.image_length);
    check_error();
    close_file(screen_file);

    if (!closing_image_fits(v.screen_offset, v.image_length)) {
        error_state().current_file = screen_file;
        set_error(error_disk);
        check_error();
        return;  // only under a trap that continues
    }
    FarAddress buffer = work_area_address();
    v.buffer_segment = buffer.segment;
    v.buffer_offset = buffer.offset;
    load_image(screen_name.bytes, v.buffer_segment, v.buffer_offset);
    if (v.image_length == 0) return;  // an empty image paints nothing

    do {
        uint16_t w = peek_word(v.buffer_segment, static_cast<uint16_t>(v.buffer_offset + v.copy_index));
        poke_word(colour_text_segment, static_cast<uint16_t>(v.screen_offset + v.copy_index), w);
        v.copy_index = static_cast<uint16_t>(v.copy_index + 2);
    } while (v.copy_index != v.image_length);
}
