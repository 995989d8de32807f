// Tests of running the game through COMSPEC: the tail and the block.
#include <gtest/gtest.h>

#include <string>

#include "files/error_trap.h"
#include "lifecycle/program_state.h"
#include "lifecycle/run_program.h"
#include "virtual_pc_fixture.h"

namespace {

constexpr Literal klep1{"KLEP1"};
constexpr Literal nothing{""};

std::string tail_bytes(const uint8_t* tail) {
    return std::string(reinterpret_cast<const char*>(tail), size_t(tail[0]) + 2);
}

class RunProgram : public ::testing::Test {
protected:
    void start(std::vector<std::string> environment) {
        pc.m.set_environment(std::move(environment));
        state_of(pc.m).write_environment_block();
        prepare_core();
    }
    VirtualPc pc;
};

TEST_F(RunProgram, CommandTailIsSlashCSpaceAndTheNameEndedByCarriageReturn) {
    start({});
    EXPECT_EQ(tail_bytes(build_command_tail(klep1.bytes)), std::string("\x08/C KLEP1\r"));
    EXPECT_EQ(tail_bytes(build_command_tail(nothing.bytes)), std::string("\x00\r", 2));
}

TEST_F(RunProgram, RunsTheCommandProcessorOfTheComspecEntryWithTheTailAsArguments) {
    start({"COMSPEC=/opt/dos/command", "PATH=C:\\GAMES"});
    run_program(klep1.bytes);
    ASSERT_EQ(pc.children.size(), 1u);
    EXPECT_EQ(pc.children[0].path, "/opt/dos/command");
    EXPECT_EQ(pc.children[0].args, (std::vector<std::string>{"/C", "KLEP1"}));
}

TEST_F(RunProgram, FindsComspecAfterOtherEntriesAndPassesTheOwnEnvironment) {
    start({"PATH=C:\\", "PROMPT=$P$G", "COMSPEC=C:\\COMMAND.COM"});
    run_program(klep1.bytes);
    ASSERT_EQ(pc.children.size(), 1u);
    EXPECT_EQ(pc.children[0].path, "C:\\COMMAND.COM");
    const ExecParameterBlock& block = run_scratch().parameters;
    EXPECT_EQ(block.environment_segment, virtual_pc::environment_segment);
    EXPECT_EQ(run_scratch().fcb[0], 0);  // the default drive
    EXPECT_EQ(block.first_fcb.offset, block.second_fcb.offset);
}

TEST_F(RunProgram, OnlyAnEntryNamedComspecCounts) {
    // A longer name ending in COMSPEC, or the text inside a value, is not the command processor.
    start({"OLDCOMSPEC=/bin/false", "NOTE=COMSPEC=/bin/false"});
    run_program(klep1.bytes);
    EXPECT_TRUE(pc.children.empty());
}

TEST_F(RunProgram, WithoutComspecNothingRunsAndNoErrorIsRecorded) {
    start({"PATH=C:\\"});
    run_program(klep1.bytes);
    EXPECT_TRUE(pc.children.empty());
    EXPECT_FALSE(error_pending());
}

TEST_F(RunProgram, AFailingLoadLeavesTheErrorStateAsItWas) {
    start({"COMSPEC=/no/such/program"});
    pc.hooks.execute = [](const std::string&, const std::vector<std::string>&) { return -1; };
    run_program(klep1.bytes);
    EXPECT_FALSE(error_pending());
}

}  // namespace

namespace {

// A name of the given length, made of letters.
struct LongName {
    uint8_t bytes[256] = {};
    explicit LongName(unsigned length) {
        bytes[0] = uint8_t(length);
        for (unsigned i = 1; i <= length; ++i) bytes[i] = uint8_t('A' + i % 26);
    }
};

TEST_F(RunProgram, ANameThatFitsTheLongestTailRunsAndOneLongerDoesNot) {
    start({"COMSPEC=/opt/dos/command"});
    LongName longest(123);  // "/C ", the name: 126 characters, all DOS takes
    run_program(longest.bytes);
    ASSERT_EQ(pc.children.size(), 1u);
    EXPECT_EQ(pc.children[0].args.size(), 2u);
    EXPECT_EQ(pc.children[0].args[1].size(), 123u);
    LongName too_long(124);
    run_program(too_long.bytes);
    EXPECT_EQ(pc.children.size(), 1u);
}

}  // namespace
