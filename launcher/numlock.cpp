#include "console/keyboard.h"
#include "console/machine_memory.h"
#include "console/text_operations.h"
#include "launcher/launcher.h"
#include "lifecycle/memory_areas.h"

namespace {

constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t shift_state_offset = 0x0017;
constexpr uint8_t numlock_bit = 0x20;
constexpr Literal one{"1"};

void flip_numlock() { flip_byte_bits(bios_data_segment, shift_state_offset, numlock_bit); }

}  // namespace

void suspend_numlock() {
    uint8_t* digit = string_area().scratch_text;
    // Of the sixteen binary digits, the first of the last six shows bit 5.
    copy_text(digit, left_part(right_part(binary_text(read_shift_state()), 6), 1));
    if (texts_equal(digit, one.bytes)) {
        flip_numlock();
        launcher_variables().numlock_was_on = 1;
    }
}

void restore_numlock() {
    if (launcher_variables().numlock_was_on == 1) flip_numlock();
}
