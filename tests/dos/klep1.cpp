// A stand-in for the game: appends to KLEP1.OUT what it finds when it runs:
// its command tail, the shift state, the largest free memory block, the
// launch-state file and its environment.
#include "tests/dos/tool.h"

using namespace tool;

namespace {

constexpr uint16_t dat_capacity = 512;
constexpr uint16_t environment_capacity = 1024;
constexpr uint16_t not_found = 0xFFFF;

struct __attribute__((packed)) Record {
    char magic[4];
    uint8_t tail[128];  // PSP:80h onward, as DOS gave it
    uint8_t shift_state;
    uint8_t waiting_key;     // AH=06h at the start: a key DOS still held for the program, else FFh
    uint16_t largest_block;  // paragraphs: INT 21h AH=48h BX=FFFFh
    uint16_t dat_length;     // FFFFh: QTV.DAT could not be opened
    uint8_t dat[dat_capacity];
    uint16_t environment_length;
    uint8_t environment[environment_capacity];
};

}  // namespace

uint8_t tool_main() {
    static Record record;
    static const char dat_name[] = "QTV.DAT";
    static const char out_name[] = "KLEP1.OUT";
    record.magic[0] = 'K', record.magic[1] = 'L', record.magic[2] = 'E', record.magic[3] = 'P';
    const uint8_t* tail = psp_bytes(psp_tail);
    for (uint8_t i = 0; i < 128; ++i) record.tail[i] = tail[i];
    record.shift_state = memory_read_byte(bios_data_segment, bda_shift_state);
    record.largest_block = dos(0x4800, 0xFFFF).bx;
    // A launcher that took only the first byte of an extended key leaves its scan code here.
    Registers& key = dos(0x0600, 0, 0, 0x00FF);
    record.waiting_key = (key.flags & zero_flag) ? 0xFF : key.al;

    Registers& r = dos(0x3D00, 0, 0, near_offset(dat_name));
    if (carry(r)) {
        record.dat_length = not_found;
    } else {
        uint16_t handle = r.ax;
        record.dat_length = dos(0x3F00, handle, dat_capacity, near_offset(record.dat)).ax;
        close(handle);
    }

    uint16_t environment = memory_read_word(program_segment(), psp_environment);
    uint16_t n = 0;
    while (n + 1 < environment_capacity) {
        uint8_t byte = memory_read_byte(environment, n);
        record.environment[n++] = byte;
        if (byte == 0 && n >= 2 && record.environment[n - 2] == 0) break;
        if (byte == 0 && n == 1) break;
    }
    record.environment_length = n;

    uint16_t handle = open_for_append(out_name);
    if (handle == 0) return 1;
    write(handle, &record, sizeof record);
    close(handle);
    return 0;
}
