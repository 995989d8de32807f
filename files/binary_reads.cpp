// Binary reads from numbered files: bytes, words, the work area.
#include "files/binary_reads.h"

#include "files/error_state.h"
#include "files/error_trap.h"
#include "files/file_table.h"

namespace {

void select_file(uint16_t file) {
    if (file != 0 && file <= file_count) error_state().current_file = static_cast<uint8_t>(file);
}

}  // namespace

void read_chars(uint16_t file, uint16_t count, uint8_t* target) {
    select_file(file);
    if (count == 0) return;
    target[0] = static_cast<uint8_t>(count);
    for (uint16_t i = 1; i <= target[0]; ++i) {
        uint8_t byte = read_byte(file);
        if (error_pending()) return;  // the rest keeps what it held
        target[i] = byte;
    }
}

void read_word(uint16_t file, uint16_t& target) {
    select_file(file);
    uint8_t low = read_byte(file);
    if (error_pending()) return;
    target = static_cast<uint16_t>((target >> 8) << 8 | low);  // the high byte waits for its read
    uint8_t high = read_byte(file);
    if (error_pending()) return;
    target = static_cast<uint16_t>(high << 8 | low);
}

FarAddress work_area_address() { return {work_area_offset, data_area_segment()}; }
