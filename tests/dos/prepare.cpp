// PREPARE N+ | N- | Kxxxx | Pssss:oooo=xx | Rname ...: sets or clears Num
// Lock in the BIOS shift state, puts keys (scan code, character in hex) into
// the BIOS buffer, sets bytes of memory (segment:offset=value in hex), and
// gives a file the read-only attribute.
#include "tests/dos/tool.h"

using namespace tool;

uint8_t tool_main() {
    Tail tail;
    char word[20];
    uint8_t failures = 0;
    while (tail.next_word(word, sizeof word)) {
        if (word[0] == 'N' && word[1] == '+') {
            memory_write_byte(bios_data_segment, bda_shift_state,
                              memory_read_byte(bios_data_segment, bda_shift_state) | shift_numlock);
        } else if (word[0] == 'N' && word[1] == '-') {
            memory_write_byte(bios_data_segment, bda_shift_state,
                              memory_read_byte(bios_data_segment, bda_shift_state) & ~shift_numlock);
        } else if (word[0] == 'K') {
            // INT 16h AH=05h: AL = 1 when the buffer is full.
            if (call(interrupt::keyboard, 0x0500, 0, hex_value(word + 1)).al != 0) ++failures;
        } else if (word[0] == 'P' && word[5] == ':' && word[10] == '=') {
            word[5] = word[10] = 0;
            memory_write_byte(hex_value(word + 1), hex_value(word + 6), static_cast<uint8_t>(hex_value(word + 11)));
        } else if (word[0] == 'R' && word[1] != 0) {
            // INT 21h AX=4301h, CX = 1: read-only.
            if (carry(dos(0x4301, 0, 1, near_offset(word + 1)))) ++failures;
        } else {
            ++failures;
        }
    }
    return failures;
}
