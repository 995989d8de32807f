#include <gtest/gtest.h>

#include "platform/virtual/machine.h"

TEST(Spine, RunEndsWithExitCodeZero) {
    virtual_pc::Machine m;
    m.input_ended = true;
    EXPECT_EQ(virtual_pc::run_launcher(m), 0);
}
