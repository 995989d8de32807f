// The file table's record: four file slots with their 128-byte blocks; its
// part of the data area follows the error trap's.
#pragma once
#include <stdint.h>
#include "files/error_state.h"

constexpr uint8_t file_count = 4;
constexpr uint8_t block_size = 128;

// `held`: read now and rewritten soon through the same handle, so opened for
// reading and writing (other writers kept out from DOS 3 on) and never made.
enum class FileMode : uint8_t { input, output, read_write, held };

enum FileFlags : uint8_t {
    flag_open = 0x80,
    flag_dirty = 0x10,
    flag_input = 0x08,
    flag_output = 0x04,
    flag_loaded = 0x02,
};

struct __attribute__((packed)) FileSlot {
    uint16_t handle;
    uint32_t block_offset;
    uint8_t buffer_pos;
    uint8_t flags;
    uint8_t buffer[block_size];
    // Bytes of the buffer that hold the file's data; reading beyond is the end of the file.
    uint8_t delivered;
};

struct FileTable {
    uint8_t output_destination;  // 0 the console, 1-4 a file
    FileSlot slots[file_count];  // file numbers 1 to 4
    // Zero-terminated copy of a file name for DOS; also the item collection area.
    char name[256];
};

constexpr uint16_t file_table_offset = part_after<ErrorState, FileTable>(error_state_offset);
inline FileTable& file_table() { return data_area_part<FileTable>(file_table_offset); }
