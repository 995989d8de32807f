// DOS error numbers, as DOS names them: AX after a call that returns carry set.
#pragma once
#include <stdint.h>

constexpr uint16_t dos_error_invalid_function = 0x01;
constexpr uint16_t dos_error_file_not_found = 0x02;
constexpr uint16_t dos_error_path_not_found = 0x03;
constexpr uint16_t dos_error_too_many_open_files = 0x04;
constexpr uint16_t dos_error_access_denied = 0x05;
constexpr uint16_t dos_error_invalid_handle = 0x06;
constexpr uint16_t dos_error_memory_control_blocks_destroyed = 0x07;
constexpr uint16_t dos_error_insufficient_memory = 0x08;
constexpr uint16_t dos_error_invalid_memory_block_address = 0x09;
constexpr uint16_t dos_error_invalid_environment = 0x0A;
constexpr uint16_t dos_error_invalid_format = 0x0B;
constexpr uint16_t dos_error_invalid_access_code = 0x0C;
constexpr uint16_t dos_error_invalid_data = 0x0D;
constexpr uint16_t dos_error_invalid_drive = 0x0F;
constexpr uint16_t dos_error_no_more_files = 0x12;
constexpr uint16_t dos_error_write_fault = 0x1D;
constexpr uint16_t dos_error_read_fault = 0x1E;
constexpr uint16_t dos_error_general_failure = 0x1F;
constexpr uint16_t dos_error_sharing_violation = 0x20;
constexpr uint16_t dos_error_file_exists = 0x50;
