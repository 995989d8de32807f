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

namespace {

// A key that comes while the title rests ends the wait at once: the game
// starts within a clock tick of the key's arrival, its Enter not lost.
TEST(DosboxIdleKey, KeyArrivingDuringTheRestStartsTheGameWithinATick) {
    dosbox::Run run;
    run.put_program("QTV.COM");
    run.put_program("LATEKEY.COM");
    run.put_file("QTV.DAT", dosbox_idle::waiting_state);
    // 24h ticks (about 2 s): the title long since waiting when Enter comes.
    run.commands = {"SET COMSPEC=C:\\LATEKEY.COM", "LATEKEY 24 1C0D QTV.COM"};
    std::string message;
    ASSERT_TRUE(run.execute(message)) << message;
    std::string out = run.read_file("LATEKEY.OUT");
    ASSERT_EQ(out.size(), 4u) << "the game did not start once";
    auto word = [&](size_t at) { return unsigned(uint8_t(out[at]) | uint8_t(out[at + 1]) << 8); };
    unsigned started = word(0), keyed = word(2);
    ASSERT_NE(keyed, 0xFFFFu) << "the game started before the key came";
    EXPECT_LE(uint16_t(started - keyed), 1u) << "key at tick " << keyed << ", game at " << started;
    EXPECT_EQ(run.read_file("QTV.DAT").substr(0, 10), "ABC\r\n 0 \r\n");
}

}  // namespace
