// Start-up: memory checked, display read, handlers installed, the sequence run.
#include "lifecycle/start_up.h"

#include "console/display.h"
#include "console/text_console.h"
#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "lifecycle/error_report.h"
#include "lifecycle/exit_path.h"
#include "memory/memory_areas.h"
#include "platform/bios_system.h"
#include "platform/bios_video.h"
#include "platform/dos_process.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"

namespace {

constexpr uint32_t paragraphs_per_kb = 64;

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
    ProgramState& program = data_area().program;
    program.psp_segment = static_cast<uint16_t>(s.psp);
    program.data_segment = static_cast<uint16_t>(s.data);
    return true;
}

void read_display_state() {
    uint8_t mode = bios_read_video_mode() & static_cast<uint8_t>(~video_mode_no_clear);
    identify_display();
    adopt_video_mode(mode);
}

void install_handlers() {
    dos_set_vector(break_vector, program_break_handler_entry());
    data_area().program.saved_divide_vector = dos_get_vector(divide_error_vector);
    dos_set_vector(divide_error_vector, program_divide_handler_entry());
}

void shrink_block() {
    Segments s = area_segments();
    uint32_t end = s.stack + stack_paragraphs + reserve_paragraphs;
    dos_resize_block(static_cast<uint16_t>(s.psp), static_cast<uint16_t>(end - s.psp));
}

void initialise_state() {
    DataArea& data = data_area();
    fill_zero(&data.files, sizeof data.files);
    fill_zero(&data.texts, sizeof data.texts);
    fill_zero(&data.run, sizeof data.run);
    fill_zero(&data.variables, sizeof data.variables);
    fill_zero(&string_area(), sizeof(StringArea));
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
