// The error trap: the error state, the DOS error mapping and the handler pointer.
#include "files/error_trap.h"

#include "platform/dos_errors.h"

void set_error(uint8_t code) {
    error_state().code = code;
    error_state().file = error_state().current_file;
}

bool error_pending() { return error_state().code != error_none; }

void check_error() {
    if (!error_pending()) return;
    switch (error_state().target) {
        case TrapTarget::handler:
        case TrapTarget::default_report: error_state().handler(); break;
        case TrapTarget::ignore: break;
    }
}

void set_error_trap(ErrorHandler handler) {
    error_state().target = TrapTarget::handler;
    error_state().handler = handler;
}

void ignore_errors() { error_state().target = TrapTarget::ignore; }

void reset_error_trap(ErrorHandler report) {
    error_state().code = error_none;
    error_state().file = 0;
    error_state().current_file = 0;
    error_state().target = TrapTarget::default_report;
    error_state().handler = report;
}

uint8_t error_code_of(uint16_t dos_error) {
    switch (dos_error) {
        case dos_error_file_not_found: return error_file_not_found;
        case dos_error_path_not_found: return error_path;
        case dos_error_too_many_open_files: return error_dos_file_limit;
        case dos_error_access_denied: return error_denied_access;
        case dos_error_invalid_handle:
        case dos_error_invalid_format: return error_bad_file_name;
        case dos_error_invalid_access_code: return error_none;
        default: return error_disk;
    }
}

void record_platform_error(uint16_t dos_error) {
    uint8_t code = error_code_of(dos_error);
    if (code == error_none) {
        // Passed over: the operation just ends without effect.
        error_state().current_file = 0;
        return;
    }
    set_error(code);
}

void record_refusal(uint16_t dos_error) {
    uint8_t file = error_state().current_file;
    record_platform_error(dos_error);
    if (error_pending()) return;
    error_state().current_file = file;
    set_error(error_disk);
}
