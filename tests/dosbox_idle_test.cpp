// QTV.COM's title rests while it waits: under DOSBox, the processor time of
// a waiting title stays near that of a program that only halts, counted in
// the kernel's clock ticks and measured beside it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/dosbox_harness.h"
#include "tests/dosbox_idle.h"

namespace {

struct IdleCase {
    const char* name;
    const char* cycles;
    double most_cores;  // on a quiet machine; a loaded one raises the floor itself
};

class DosboxIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(DosboxIdle, TitleWaitingForAKeyCostsNoMoreThanAHaltingProgram) {
    std::string message;
    if (!dosbox::available(message)) GTEST_FAIL() << message;
    dosbox_idle::Figure floor = dosbox_idle::measure_floor(GetParam().cycles);
    ASSERT_TRUE(floor.measured) << floor.message;
    dosbox_idle::Figure title =
        dosbox_idle::measure_waiting_title(dosbox::dos_program("QTV.COM").parent_path(), GetParam().cycles);
    ASSERT_TRUE(title.measured) << title.message;
    // A title that polls without rest costs ten times the floor and more.
    EXPECT_LE(title.cores(), std::max(GetParam().most_cores, 2 * floor.cores()))
        << "title " << title.ticks << " ticks, floor " << floor.ticks << " ticks, over " << title.seconds
        << " s at cycles=" << GetParam().cycles;
}

INSTANTIATE_TEST_SUITE_P(Cycles, DosboxIdle,
                         ::testing::Values(IdleCase{"Fixed", "fixed 20000", 0.03}, IdleCase{"Max", "max", 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
