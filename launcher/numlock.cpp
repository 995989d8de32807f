// Num Lock switched off for the game and restored after it.
#include "console/keyboard.h"
#include "console/machine_memory.h"
#include "console/text_operations.h"
#include "launcher/launcher.h"
#include "platform/pc_addresses.h"

namespace {

constexpr Literal one = Literal{"1"};

void flip_numlock() { flip_byte_bits(bios_data_segment, bda_shift_state, shift_numlock); }

}  // namespace

void suspend_numlock() {
    uint8_t* digit = launcher_texts().scratch_text;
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
