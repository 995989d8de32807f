// The divide-error entry under DOSBox, through DIVTEST.COM: every case must
// come back past its division with a zero result.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/dosbox_harness.h"

TEST(DosboxDivideEntry, StepsOverEveryFormOfDivisionWithAZeroResult) {
    dosbox::Run run("vgaonly");
    run.put_program("DIVTEST.COM");
    run.put_program("RECORD.COM");
    run.commands = {"RECORD RECORD.OUT DIVTEST.COM"};
    std::string message;
    ASSERT_TRUE(run.execute(message)) << message;
    auto recorded = run.recordings();
    ASSERT_EQ(recorded.size(), 1u) << "DIVTEST did not come back";
    std::istringstream lines(run.read_file("DIVTEST.OUT"));
    int cases = 0;
    for (std::string line; std::getline(lines, line);) {
        ++cases;
        EXPECT_TRUE(line.ends_with(" ok\r")) << line;
    }
    EXPECT_EQ(cases, 18) << "every case ran to its report";
    EXPECT_EQ(recorded.front().exit_code, 0) << "failures counted by DIVTEST";
}
