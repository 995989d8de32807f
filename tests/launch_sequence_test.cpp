// Tests of the launch sequence as a whole.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "console/adapter_classes.h"
#include "launcher/launcher.h"
#include "virtual_pc_fixture.h"

namespace {

using virtual_pc::Call;
using virtual_pc::PlatformCall;

// One step of the sequence: a call, with these arguments unless none are given.
struct Step {
    Call call;
    std::vector<uint32_t> arguments{};
};

// The position of the first call that is the step, at or after position from.
size_t position_of(const std::vector<PlatformCall>& calls, const Step& step, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].call == step.call && (step.arguments.empty() || calls[i].arguments == step.arguments)) return i;
    return std::string::npos;
}

class Sequence : public ::testing::Test {
protected:
    void SetUp() override {
        write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        std::string image = std::string{'\xFD', 0, 0, 0, 0, 4, 0} + "H\x07i\x1F";
        write_file("QTV.SCR", image);
        state_of(pc.m).write(0x40, 0x17, 0x20);
        pc.type("k");
    }
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_F(Sequence, RunsItsStepsInOrder) {
    std::vector<std::string> during_game;
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        during_game = {read_file("QTV.DAT").substr(5, 3), std::to_string(state_of(pc.m).read(0x40, 0x17))};
        return 0;
    };
    EXPECT_EQ(pc.run(), 0);
    const auto& calls = pc.m.test.calls();
    const Step numlock_toggle{Call::toggle_bits, {0x0040, 0x0017, 0x20}};
    std::vector<Step> steps = {
        {Call::set_video_mode},        // 1: the text screen
        numlock_toggle,                // 3: Num Lock off
        {Call::open_file},             // 5: QTV.DAT read
        {Call::replace_file},          // 6: rewritten
        {Call::direct_console_input},  // 7: the key wait
        {Call::load_and_execute},      // 8: the game
        {Call::replace_file},          // 9: rewritten again
        numlock_toggle,                // 10: Num Lock back
        {Call::open_file},             // 11: QTV.SCR
        {Call::terminate},             // 12: the exit
    };
    size_t at = 0;
    for (const auto& step : steps) {
        size_t found = position_of(calls, step, at);
        ASSERT_NE(found, std::string::npos) << "no " << virtual_pc::call_name(step.call) << " after call " << at;
        at = found + 1;
    }
    EXPECT_EQ(during_game, (std::vector<std::string>{" 1 ", "0"}));
    EXPECT_EQ(state_of(pc.m).read(0x40, 0x17), 0x20);
    EXPECT_EQ(pc.m.cell_character(0, 0), 'H');
    EXPECT_EQ(pc.m.cell_character(0, 1), 'i');
    EXPECT_EQ(pc.m.cell_attribute(0, 1), 0x1F);
}

TEST_F(Sequence, AGameThatCannotBeRunChangesNothingThatFollows) {
    pc.hooks.execute = [](const std::string&, const std::vector<std::string>&) { return -1; };
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
    EXPECT_EQ(state_of(pc.m).read(0x40, 0x17), 0x20);
    EXPECT_EQ(pc.m.cell_character(0, 0), 'H');
}

// EGA and VGA, on a colour or a monochrome monitor, alone or beside a
// monochrome or Hercules adapter; no other code.
TEST(DisplayCheck, AcceptsTheTwelveEgaAndVgaCodesAndNothingElse) {
    const std::set<uint16_t> accepted = {0x01, 0x02, 0x04, 0x05, 0x11, 0x12, 0x14, 0x15, 0x21, 0x22, 0x24, 0x25};
    for (uint32_t code = 0; code <= 0xFFFF; ++code)
        ASSERT_EQ(display_accepted(uint16_t(code)), accepted.count(uint16_t(code)) == 1) << std::hex << code;
}

TEST(DisplayCheck, TheTableHasOneRowPerClassAndOneClassPerName) {
    std::set<int> numbers;
    std::set<std::string> names;
    for (const AdapterClass& c : adapter_classes) {
        EXPECT_LE(c.number, class_bits) << c.name;
        EXPECT_TRUE(numbers.insert(c.number).second) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
}

}  // namespace

namespace {

struct DisplayCase {
    std::string profile;
    bool accepted;
};

class Displays : public ::testing::TestWithParam<DisplayCase> {};

// Whole runs on each kind of machine: EGA and VGA go on to the game, the rest
// end on the display-refused screen with nothing else touched.
TEST_P(Displays, AreAcceptedOnlyWhenOfEgaOrVgaClass) {
    TemporaryDirectory directory;
    const std::string state = "ABC\r\n 0 \r\n 252 \r\n";
    write_file("QTV.DAT", state);
    VirtualPc pc(virtual_pc::MachineConfig{.display = GetParam().profile});
    state_of(pc.m).write(0x40, 0x17, 0x20);
    pc.type(" ");
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(pc.children.size(), GetParam().accepted ? 1u : 0u);
    if (GetParam().accepted) {
        EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
    } else {
        if (GetParam().profile != "none") {  // with no adapter there is no text page to read
            EXPECT_EQ(row_text(pc.m, 1).substr(0, 49), "   An EGA or VGA graphics card is required to run");
        }
        EXPECT_EQ(read_file("QTV.DAT"), state);
        EXPECT_EQ(state_of(pc.m).read(0x40, 0x17), 0x20);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Displays,
                         ::testing::Values(DisplayCase{"vga", true}, DisplayCase{"vga-mono", true},
                                           DisplayCase{"ega", true}, DisplayCase{"ega-mono", true},
                                           DisplayCase{"vga+hercules", true}, DisplayCase{"ega+mda", true},
                                           DisplayCase{"mcga", false}, DisplayCase{"mcga-mono", false},
                                           DisplayCase{"cga", false}, DisplayCase{"cga+mda", false},
                                           DisplayCase{"mda", false}, DisplayCase{"hercules", false},
                                           DisplayCase{"none", false}),
                         [](const auto& info) {
                             std::string name = info.param.profile;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
