// The error codes and the error trap that every file operation reports through.
#pragma once
#include <stdint.h>
#include "files/error_state.h"

enum ErrorCode : uint8_t {
    error_none = 0,
    error_end_of_file = 1,
    error_disk_full = 2,
    error_file_not_found = 3,
    error_file_not_open = 4,
    error_bad_file_name = 5,
    error_bad_file_number = 6,
    error_write_only = 7,
    error_read_only = 8,
    error_position = 9,
    error_disk = 10,
    error_path = 11,
    error_memory_allocation = 12,
    error_denied_access = 13,
    error_file_already_open = 14,
    error_dos_file_limit = 15,
    error_cannot_create_lock = 16,
    error_fatal_network = 17,
};

void set_error(uint8_t code);
void check_error();
void set_error_trap(ErrorHandler handler);
void ignore_errors();  // the trap becomes a bare return
// Start-up: error clear, the trap at the default report, installed from above
// so that this layer calls nothing of the console or the exit path.
void reset_error_trap(ErrorHandler report);
bool error_pending();
// The mapping: the launcher's code for a DOS error; error_none for the one
// it passes over (an invalid access code), where the operation just ends.
uint8_t error_code_of(uint16_t dos_error);
// A DOS refusal (carry set, error number in AX) recorded through the mapping.
void record_platform_error(uint16_t dos_error);
// The same for a step that cannot go on without what it asked for: a refusal
// the mapping passes over (an invalid access code) is code 10 there.
void record_refusal(uint16_t dos_error);
