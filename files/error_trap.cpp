// (Stand-in until the error trap lands.)
#include "files/error_trap.h"

#include "lifecycle/exit_path.h"
#include "lifecycle/memory_areas.h"

static ErrorState& state() { return data_area().error; }

void set_error(uint8_t code) {
    state().code = code;
    state().file = data_area().files.current_file;
}
bool error_pending() { return state().code != 0; }
void check_error() {
    if (!error_pending()) return;
    switch (state().target) {
        case TrapTarget::handler: state().handler(); break;
        case TrapTarget::ignore: return;
        case TrapTarget::default_report: default_error_report(); break;
    }
}
void set_error_trap(ErrorHandler handler) {
    state().target = TrapTarget::handler;
    state().handler = handler;
}
void ignore_errors() { state().target = TrapTarget::ignore; }
void reset_error_trap() {
    state().code = 0;
    state().file = 0;
    state().target = TrapTarget::default_report;
}
void record_platform_error(uint16_t) { set_error(error_disk); }
void default_error_report() { end_program(); }
Text error_words(uint8_t) {
    static constexpr Literal no{"No"};
    return no.bytes;
}
