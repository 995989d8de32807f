// Tests of Num Lock switched off and restored.
#include <gtest/gtest.h>

#include "console/machine_memory.h"
#include "launcher/launcher.h"
#include "platform/pc_addresses.h"
#include "virtual_pc_fixture.h"

namespace {

struct NumlockCase {
    uint8_t before;
    uint8_t high_byte;
    uint8_t after_suspension;
    uint16_t was_on;
};

class NumlockSuspension : public ::testing::TestWithParam<NumlockCase> {};

TEST_P(NumlockSuspension, FlipsBitFiveAloneWhenItIsSet) {
    VirtualPc pc;
    prepare_core();
    const NumlockCase& c = GetParam();
    state_of(pc.m).shift_state_high = c.high_byte;
    state_of(pc.m).write(bios_data_segment, bda_shift_state, c.before);
    suspend_numlock();
    EXPECT_EQ(peek_byte(bios_data_segment, bda_shift_state), c.after_suspension);
    EXPECT_EQ(launcher_variables().numlock_was_on, c.was_on);
    restore_numlock();
    EXPECT_EQ(peek_byte(bios_data_segment, bda_shift_state), c.before);
}

INSTANTIATE_TEST_SUITE_P(ShiftStates, NumlockSuspension,
                         ::testing::Values(NumlockCase{0x20, 0x00, 0x00, 1},  // Num Lock alone
                                           NumlockCase{0x00, 0x00, 0x00, 0},
                                           NumlockCase{0x40, 0x00, 0x40, 0},  // Caps Lock, no Num Lock
                                           NumlockCase{0xFF, 0x00, 0xDF, 1},  // every other bit kept
                                           NumlockCase{0xB3, 0x00, 0x93, 1},
                                           NumlockCase{0x20, 0xFF, 0x00, 1},  // the high byte plays no part
                                           NumlockCase{0x00, 0x20, 0x00, 0}));

TEST(NumlockRestoration, IsAFlipNotASetting) {
    VirtualPc pc;
    prepare_core();
    state_of(pc.m).write(bios_data_segment, bda_shift_state, 0x20);
    suspend_numlock();
    state_of(pc.m).write(bios_data_segment, bda_shift_state,
                         0x20 | 0x40);  // the game switched it on again, and Caps Lock
    restore_numlock();
    EXPECT_EQ(peek_byte(bios_data_segment, bda_shift_state), 0x40);
}

TEST(NumlockRestoration, NothingFlipsWhenItWasOffAtTheStart) {
    VirtualPc pc;
    prepare_core();
    state_of(pc.m).write(bios_data_segment, bda_shift_state, 0x00);
    suspend_numlock();
    state_of(pc.m).write(bios_data_segment, bda_shift_state, 0x20);  // switched on during the game
    restore_numlock();
    EXPECT_EQ(peek_byte(bios_data_segment, bda_shift_state), 0x20);
}

}  // namespace
