// The launcher run on a virtual PC: the hooks lent for the run only, and
// the outcome read back from the machine.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "platform/dos_errors.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";

TEST(RunLauncher, TheHooksAreInPlaceForTheRunOnlyOnEveryWayOut) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);
    VirtualPc pc;
    const virtual_pc::HostHooks* before = &virtual_pc::host_hooks();
    for (bool child_throws : {false, true}) {
        SCOPED_TRACE(child_throws ? "the child throws" : "the child returns");
        pc.type("x\n");
        virtual_pc::HostHooks hooks;
        const virtual_pc::HostHooks* during = nullptr;
        hooks.execute = [&](const std::string&, const std::vector<std::string>&) -> int {
            during = &virtual_pc::host_hooks();
            if (child_throws) throw std::runtime_error("no child");
            return 0;
        };
        if (child_throws) EXPECT_THROW(run_launcher(pc.m, hooks), std::runtime_error);
        else EXPECT_EQ(run_launcher(pc.m, hooks), 0);
        EXPECT_EQ(during, &hooks) << "the game ran without the run's hooks";
        EXPECT_EQ(&virtual_pc::host_hooks(), before) << "the run's hooks outlived it";
    }
}

// Another machine than the one served before: the backend serves the run's
// machine during the run, and the one before again after it, however it ends.
TEST(RunLauncher, TheMachineIsServedForTheRunOnlyOnEveryWayOut) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", game_state);
    VirtualPc pc;
    for (bool child_throws : {false, true}) {
        SCOPED_TRACE(child_throws ? "the child throws" : "the child returns");
        auto run_on = std::make_unique<virtual_pc::Machine>();
        run_on->set_environment(pc.m.environment());
        const uint8_t keys[] = {'x', '\n'};
        run_on->push_keys(keys, sizeof keys);
        run_on->end_input();
        virtual_pc::HostHooks hooks;
        const virtual_pc::MachineState* during = nullptr;
        hooks.execute = [&](const std::string&, const std::vector<std::string>&) -> int {
            during = &virtual_pc::machine();
            if (child_throws) throw std::runtime_error("no child");
            return 0;
        };
        if (child_throws) EXPECT_THROW(run_launcher(*run_on, hooks), std::runtime_error);
        else EXPECT_EQ(run_launcher(*run_on, hooks), 0);
        EXPECT_EQ(during, &state_of(*run_on)) << "the game ran while another machine was served";
        EXPECT_EQ(&virtual_pc::machine(), &state_of(pc.m)) << "the run's machine outlived it";
    }
}

struct OutcomeCase {
    const char* name;
    virtual_pc::MachineConfig config;
    bool game_state_file;
    std::string keys;
    bool started;
    bool display_accepted;
    uint8_t error_code;
    std::string file;
    uint16_t dos_error;
};

TEST(RunLauncher, TheOutcomeIsReadBackFromTheMachine) {
    virtual_pc::MachineConfig cga;
    cga.display = "cga";
    virtual_pc::MachineConfig small;
    small.memory_kb = 16;
    const OutcomeCase cases[] = {
        {"a break at the title", {}, true, "", true, true, error_none, "", 0},
        {"no QTV.DAT", {}, false, "", true, true, error_file_not_found, "QTV.DAT", dos_error_file_not_found},
        // Opened to read and write, the missing file is made empty and its header cannot be read.
        {"no QTV.SCR after the game", {}, true, "x", true, true, error_end_of_file, "QTV.SCR", 0},
        {"a display the launcher refuses", cga, true, "", true, false, error_none, "", 0},
        {"too little memory", small, true, "", false, true, error_none, "", 0},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        if (c.game_state_file) write_file("QTV.DAT", game_state);
        VirtualPc pc(c.config);
        pc.type(c.keys);
        pc.run();
        RunOutcome outcome = run_outcome(pc.m);
        EXPECT_EQ(outcome.started, c.started);
        if (c.started) {
            EXPECT_EQ(display_accepted(outcome.display_code), c.display_accepted);
        }
        EXPECT_EQ(outcome.error_code, c.error_code);
        EXPECT_EQ(outcome.file, c.file);
        EXPECT_EQ(outcome.dos_error, c.dos_error);
    }
}

}  // namespace
