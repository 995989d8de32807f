// Tests of start-up, the handlers and the exit path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "files/error_trap.h"
#include "files/file_slot.h"
#include "files/file_table.h"
#include "lifecycle/exit_path.h"
#include "lifecycle/handlers.h"
#include "memory_need.h"
#include "platform/program.h"
#include "virtual_pc_fixture.h"

namespace {

using virtual_pc::Call;
using virtual_pc::Machine;
using virtual_pc::MachineState;

bool called(const virtual_pc::TestMachine& m, Call call) { return m.test.count(call) != 0; }

// The last platform call of the run: the one that ended it.
bool ended_by(const virtual_pc::TestMachine& m, Call call) {
    return !m.test.calls().empty() && m.test.calls().back().call == call;
}

void set_vector(Machine& m, uint8_t number, uint16_t segment, uint16_t offset) {
    state_of(m).write_word(vector_table_segment, vector_offset_word(number), offset);
    state_of(m).write_word(vector_table_segment, vector_segment_word(number), segment);
}

FarAddress vector(const Machine& m, uint8_t number) {
    return {state_of(m).read_word(vector_table_segment, vector_offset_word(number)),
            state_of(m).read_word(vector_table_segment, vector_segment_word(number))};
}

struct MemoryCase {
    uint16_t kb;
    bool runs;
};

class MemoryCheck : public ::testing::TestWithParam<MemoryCase> {};

const std::string launch_state = "ABC\r\n 0 \r\n 252 \r\n";

TEST_P(MemoryCheck, EndsSilentlyUnlessThereIsMoreThanTheNeed) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", launch_state);
    VirtualPc pc(virtual_pc::MachineConfig{.memory_kb = GetParam().kb});
    set_vector(pc.m, 0x00, 0x1234, 0x5678);
    state_of(pc.m).write_word(0xB800, 0, 0x1E23);  // a cell left by whatever ran before
    pc.type(" ");
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(ended_by(pc.m, Call::terminate));
    if (GetParam().runs) {
        EXPECT_EQ(pc.children.size(), 1u);
        EXPECT_EQ(read_file("QTV.DAT").substr(0, 10), "ABC\r\n 0 \r\n");
        EXPECT_EQ(read_file("QTV.DAT").size(), 128u);
    } else {
        // Nothing on the machine changed: no screen, no vector, no block, no file.
        EXPECT_EQ(state_of(pc.m).read_word(0xB800, 0), 0x1E23);
        FarAddress divide = vector(pc.m, 0x00);
        EXPECT_EQ(divide.segment, 0x1234);
        EXPECT_EQ(divide.offset, 0x5678);
        EXPECT_EQ(vector(pc.m, 0x23).segment, 0);
        EXPECT_FALSE(called(pc.m, Call::resize_block));
        EXPECT_EQ(read_file("QTV.DAT"), launch_state);
        EXPECT_TRUE(pc.children.empty());
        EXPECT_EQ(state_of(pc.m).keys.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryCheck,
                         ::testing::Values(MemoryCase{needed_kb - 1, false}, MemoryCase{needed_kb, false},
                                           MemoryCase{needed_kb + 1, true}, MemoryCase{640, true}));

TEST(StartUp, ShrinksTheBlockTo65ParagraphsAboveTheStack) {
    VirtualPc pc;
    prepare_core();
    shrink_block();
    EXPECT_EQ(state_of(pc.m).block_paragraphs, stack_top_segment + 65 - virtual_pc::launcher_psp_segment);
}

TEST(ExitPath, FromDeepInsideTheRunRestoresTheDivideVectorAndRegrowsTheBlock) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", launch_state);
    VirtualPc pc;
    set_vector(pc.m, 0x00, 0x1234, 0x5678);
    // No key ever comes: the key wait ends as a break, deep inside the sequence.
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(row_text(pc.m, 24).substr(26, 25), "Press any key to continue");
    EXPECT_TRUE(pc.children.empty());
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 1 ");  // the break came between the rewrites
    FarAddress divide = vector(pc.m, 0x00);
    EXPECT_EQ(divide.segment, 0x1234);
    EXPECT_EQ(divide.offset, 0x5678);
    EXPECT_EQ(state_of(pc.m).block_paragraphs, 640 * 64 - virtual_pc::launcher_psp_segment);
    FarAddress brk = vector(pc.m, 0x23);
    EXPECT_EQ(brk.segment, MachineState::break_entry.segment);  // DOS puts the parent's back itself
    EXPECT_TRUE(ended_by(pc.m, Call::terminate));
}

int reached;
void descend(int depth);
void (*volatile next_level)(int) = descend;
void descend(int depth) {
    if (depth == 0) end_program();
    next_level(depth - 1);
    ++reached;  // never runs: the jump skips every frame
}

TEST(ExitPath, EndProgramFromAnyDepthReturnsToTheSavedStackPosition) {
    VirtualPc pc;
    prepare_core();
    reached = 0;
    program_run_saving_stack([] { descend(50); });
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(called(pc.m, Call::return_to_saved_stack));
}

struct DivideCase {
    std::string keys;
    bool continues;
};

class DivideErrorHandler : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideErrorHandler, AsksAndContinuesOnCOrStopsOnS) {
    VirtualPc pc;
    prepare_core();
    pc.type(GetParam().keys);
    static bool returned;
    returned = false;
    program_run_saving_stack([] {
        divide_error_handler();
        returned = true;
    });
    EXPECT_EQ(returned, GetParam().continues);
    EXPECT_EQ(row_text(pc.m, 0).substr(0, 22), "Division by zero error");
    EXPECT_EQ(row_text(pc.m, 1).substr(0, 21), "(C)ontinue or (S)top?");
}

INSTANTIATE_TEST_SUITE_P(Keys, DivideErrorHandler,
                         ::testing::Values(DivideCase{"xc", true}, DivideCase{"C", true},
                                           DivideCase{std::string("\0\x2E", 2) + "c", true},  // Alt+C is not C
                                           DivideCase{"qs", false}, DivideCase{"S", false}));

}  // namespace

namespace {

TEST(DivideErrorPrompt, AWaitThatComesBackWithoutAKeyKeepsWaiting) {
    VirtualPc pc;
    prepare_core();
    state_of(pc.m).input_ended = false;
    int refills = 0;
    pc.hooks.refill_keys = [&](bool) {
        if (++refills == 3) pc.type("c");  // woken twice without a key, as by a signal
    };
    static bool returned;
    returned = false;
    program_run_saving_stack([] {
        divide_error_handler();
        returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(refills, 3);
}

}  // namespace

namespace {

TEST(DivideErrorPrompt, GoesToTheScreenEvenWhileOutputGoesToAFile) {
    TemporaryDirectory directory;
    VirtualPc pc;
    prepare_core();
    static constexpr Literal name{"OUT.TXT"};
    open_file(1, name.bytes, FileMode::output);
    ASSERT_FALSE(error_pending());
    file_table().output_destination = 1;  // as in the middle of an item
    pc.type("c");
    program_run_saving_stack([] { divide_error_handler(); });
    EXPECT_EQ(file_table().output_destination, 1);
    EXPECT_EQ(row_text(pc.m, 0).substr(0, 22), "Division by zero error");
    file_table().output_destination = 0;
    close_all_files();
    EXPECT_EQ(read_file("OUT.TXT"), "");
}

}  // namespace
