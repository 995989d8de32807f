// Start-up: memory checked, display read, handlers installed, the sequence run.
#include "lifecycle/start_up.h"

#include "console/display.h"
#include "console/text_console.h"
#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "lifecycle/error_report.h"
#include "lifecycle/exit_path.h"
#include "lifecycle/program_state.h"
#include "platform/bios_system.h"
#include "platform/bios_video.h"
#include "platform/dos_process.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"

namespace {

constexpr uint32_t paragraphs_per_kb = 64;

// The data area: the parts of the layers from the error trap's up, each
// behind the one beneath it, the launcher's variables last.
constexpr uint16_t data_area_used = launcher_variables_offset + sizeof(LauncherVariables);
static_assert(data_area_used <= data_area_bytes, "the data area is 1,469 bytes");

struct Segments {
    uint32_t psp;
    uint32_t data;
    uint32_t stack;
};

Segments area_segments() {
    Segments s;
    s.psp = program_psp_segment();
    s.data = s.psp + program_image_paragraphs();
    s.stack = s.data + data_area_paragraphs + string_area_paragraphs + work_area_paragraphs;
    return s;
}

void fill_zero(void* area, uint16_t bytes) { __builtin_memset(area, 0, bytes); }

}  // namespace

bool check_memory() {
    Segments s = area_segments();
    if (s.data > 0xFFFF || s.stack > 0xFFFF) return false;
    uint32_t top = s.stack + stack_paragraphs + 1;
    uint32_t need = top / paragraphs_per_kb + 1;
    if (bios_read_memory_size() <= need) return false;
    program_state().psp_segment = static_cast<uint16_t>(s.psp);
    return true;
}

void read_display_state() {
    uint8_t mode = bios_read_video_mode() & static_cast<uint8_t>(~video_mode_no_clear);
    identify_display();
    adopt_video_mode(mode);
}

void install_handlers() {
    dos_set_vector(break_vector, program_break_handler_entry());
    program_state().saved_divide_vector = dos_get_vector(divide_error_vector);
    dos_set_vector(divide_error_vector, program_divide_handler_entry());
}

void shrink_block() {
    Segments s = area_segments();
    uint32_t end = s.stack + stack_paragraphs + reserve_paragraphs;
    dos_resize_block(static_cast<uint16_t>(s.psp), static_cast<uint16_t>(end - s.psp));
}

void initialise_state() {
    fill_zero(&file_table(), sizeof(FileTable));
    fill_zero(&text_scratch(), sizeof(TextScratch));
    fill_zero(&run_scratch(), sizeof(RunScratch));
    fill_zero(&launcher_variables(), sizeof(LauncherVariables));
    fill_zero(&launcher_texts(), sizeof(LauncherTexts));
    fill_zero(work_area(), work_area_bytes);
    reset_error_trap(default_error_report);
}

bool set_up_state() {
    if (!check_memory()) return false;
    read_display_state();
    initialise_state();
    return true;
}

void start_up() {
    if (!set_up_state()) dos_terminate();
    install_handlers();
    shrink_block();
    program_run_saving_stack(launch_sequence);
    finish_exit();
}
