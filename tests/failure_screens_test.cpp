// The missing-file and display-refused screens, drawn alone and at the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "files/file_slot.h"
#include "files/file_table.h"
#include "files/text_items.h"
#include "files_fixture.h"
#include "launcher/launcher.h"
#include "lifecycle/start_up.h"
#include "platform/program.h"

namespace {

const std::vector<std::string> missing_file_lines = {
    "",
    "   A file necessary to run the program is missing.",
    "   Please reinstall the software.",
};

const std::vector<std::string> display_refused_lines = {
    "",
    "   An EGA or VGA graphics card is required to run",
    "   this program.  If you have CGA graphics, you may",
    "   obtain a CGA version of this game directly from",
    "   Quobix Games.  Call (555) 555-0142 for details.",
};

// Every cell of the screen: the lines from row 0, spaces elsewhere, all in 07h,
// and the cursor in column 0 of the row below the last line.
void expect_screen(const virtual_pc::Machine& m, const std::vector<std::string>& lines) {
    for (int row = 0; row < 25; ++row) {
        std::string text = row < int(lines.size()) ? lines[row] : "";
        EXPECT_EQ(row_text(m, row), text + std::string(80 - text.size(), ' ')) << "row " << row;
        for (int column = 0; column < 80; ++column)
            if (m.cell_attribute(row, column) != 0x07) {
                ADD_FAILURE() << "attribute " << int(m.cell_attribute(row, column)) << " at " << row << "," << column;
                return;
            }
    }
    EXPECT_EQ(state_of(m).video.cursor_row[0], lines.size());
    EXPECT_EQ(state_of(m).video.cursor_column[0], 0);
}

bool called(const virtual_pc::TestMachine& m, virtual_pc::Call call) { return m.test.count(call) != 0; }

class FailureScreens : public ::testing::Test {
protected:
    explicit FailureScreens(const virtual_pc::MachineConfig& config = {}) : pc(config) {
        initialise_state();
        read_display_state();
        set_screen_mode(11);
        // Leftovers that the screen must clear.
        uint16_t segment = state_of(pc.m).video.mode == 7 ? 0xB000 : 0xB800;
        for (uint16_t cell = 0; cell < 2000; ++cell) state_of(pc.m).write_word(segment, uint16_t(cell * 2), 0x1F5A);
        pc.type("k");
    }
    // The screen ends the program: it comes back here through the saved stack,
    // so nothing after the screen's call runs.
    void draw(void (*screen)()) {
        static void (*drawn)();
        static bool went_on;
        drawn = screen;
        went_on = false;
        program_run_saving_stack([] {
            drawn();
            went_on = true;
        });
        EXPECT_FALSE(went_on) << "the screen returned instead of ending the program";
        EXPECT_EQ(state_of(pc.m).keys.size(), 1u) << "no key is waited for";
    }
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_F(FailureScreens, MissingFileScreenHasTwoLinesAndEndsTheProgram) {
    draw(missing_file_screen);
    expect_screen(pc.m, missing_file_lines);
}

TEST_F(FailureScreens, MissingFileScreenClosesOpenFilesOnItsWayOut) {
    TextValue name("OUT.DAT"), item("hi");
    open_file(1, name.bytes, FileMode::output);
    write_item(1, item.bytes);
    draw(missing_file_screen);
    EXPECT_EQ(read_file("OUT.DAT"), "hi\r\n" + std::string(124, '\x1A'));
    EXPECT_EQ(file_table().slots[0].flags & flag_open, 0);
}

TEST_F(FailureScreens, DisplayRefusedScreenHasFourLinesInColourText) {
    draw(display_refused_screen);
    EXPECT_EQ(state_of(pc.m).video.mode, 3);
    expect_screen(pc.m, display_refused_lines);
}

class MonochromeFailureScreens : public FailureScreens {
protected:
    MonochromeFailureScreens() : FailureScreens(virtual_pc::MachineConfig{.display = "mda"}) {}
};

TEST_F(MonochromeFailureScreens, DisplayRefusedScreenHasTheSameLinesInMonochromeText) {
    draw(display_refused_screen);
    EXPECT_EQ(state_of(pc.m).video.mode, 7);
    expect_screen(pc.m, display_refused_lines);
}

// Whole runs that end on a failure screen.

class RunEndsOnFailureScreen : public ::testing::Test {
protected:
    explicit RunEndsOnFailureScreen(const virtual_pc::MachineConfig& config = {}) : pc(config) {
        pc.type("k");
        pc.hooks.execute = [this](const std::string&, const std::vector<std::string>&) {
            game_ran = true;
            return 0;
        };
    }
    TemporaryDirectory directory;
    VirtualPc pc;
    bool game_ran = false;
};

struct LaunchStateCase {
    std::string name;
    bool present;
    std::string contents;
};

void PrintTo(const LaunchStateCase& c, std::ostream* os) { *os << c.name; }

class UnreadableLaunchState : public RunEndsOnFailureScreen, public ::testing::WithParamInterface<LaunchStateCase> {};

TEST_P(UnreadableLaunchState, EndsOnTheMissingFileScreenWithoutTheGame) {
    if (GetParam().present) write_file("QTV.DAT", GetParam().contents);
    EXPECT_EQ(pc.run(), 0);
    EXPECT_FALSE(game_ran);
    expect_screen(pc.m, missing_file_lines);
    if (GetParam().present) EXPECT_EQ(read_file("QTV.DAT"), GetParam().contents);
    else EXPECT_FALSE(file_exists("QTV.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableLaunchState,
                         ::testing::Values(LaunchStateCase{"Missing", false, ""}, LaunchStateCase{"Empty", true, ""},
                                           LaunchStateCase{"TwoItems", true, "ABC\r\n 0 \r\n"},
                                           LaunchStateCase{"ThirdItemUnended", true, "ABC\r\n 0 \r\n 252"}),
                         [](const auto& info) { return info.param.name; });

// The lines of a file as the launcher writes them, without their CR LF.
std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(file.substr(start, end - start));
    return lines;
}

TEST_F(RunEndsOnFailureScreen, AMissingClosingScreenEndsAfterTheGameWithTheCursorShown) {
    write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    uint8_t shift_state = state_of(pc.m).read(virtual_pc::bios_data_segment, virtual_pc::bda_shift_state);
    ASSERT_NE(shift_state & virtual_pc::shift_numlock, 0) << "Num Lock on at the start";
    std::string seen_by_game;
    pc.hooks.execute = [&](const std::string&, const std::vector<std::string>&) {
        game_ran = true;
        seen_by_game = read_file("QTV.DAT");
        return 0;
    };
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(game_ran);
    // The marking seen by the game makes the unmarking after it observable.
    ASSERT_GE(lines_of(seen_by_game).size(), 2u);
    EXPECT_EQ(lines_of(seen_by_game)[1], " 1 ");
    ASSERT_GE(lines_of(read_file("QTV.DAT")).size(), 2u);
    EXPECT_EQ(lines_of(read_file("QTV.DAT"))[1], " 0 ") << "unmarked before the closing screen was looked for";
    EXPECT_EQ(state_of(pc.m).read(virtual_pc::bios_data_segment, virtual_pc::bda_shift_state), shift_state)
        << "Num Lock restored before the closing screen was looked for";
    expect_screen(pc.m, missing_file_lines);
    EXPECT_LE(state_of(pc.m).video.cursor_start, state_of(pc.m).video.cursor_end) << "the cursor is visible";
    EXPECT_TRUE(file_exists("QTV.SCR"));
    EXPECT_EQ(read_file("QTV.SCR"), "");
}

struct RefusedDisplay {
    std::string display;
    uint8_t mode;
};

void PrintTo(const RefusedDisplay& c, std::ostream* os) { *os << c.display; }

class RefusedDisplays : public RunEndsOnFailureScreen, public ::testing::WithParamInterface<RefusedDisplay> {
protected:
    RefusedDisplays() : RunEndsOnFailureScreen(virtual_pc::MachineConfig{.display = GetParam().display}) {}
};

TEST_P(RefusedDisplays, EndOnTheDisplayRefusedScreenTouchingNoFile) {
    write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
    uint8_t shift_state = state_of(pc.m).read(virtual_pc::bios_data_segment, virtual_pc::bda_shift_state);
    EXPECT_EQ(pc.run(), 0);
    EXPECT_FALSE(game_ran);
    EXPECT_EQ(state_of(pc.m).video.mode, GetParam().mode);
    expect_screen(pc.m, display_refused_lines);
    EXPECT_FALSE(called(pc.m, virtual_pc::Call::open_file));
    EXPECT_FALSE(called(pc.m, virtual_pc::Call::create_file));
    EXPECT_EQ(read_file("QTV.DAT"), "ABC\r\n 0 \r\n 252 \r\n");
    EXPECT_EQ(state_of(pc.m).read(virtual_pc::bios_data_segment, virtual_pc::bda_shift_state), shift_state)
        << "Num Lock untouched";
    EXPECT_EQ(state_of(pc.m).keys.size(), 1u) << "no key is waited for";
}

INSTANTIATE_TEST_SUITE_P(Displays, RefusedDisplays,
                         ::testing::Values(RefusedDisplay{"cga", 3}, RefusedDisplay{"mcga", 3},
                                           RefusedDisplay{"mda", 7}),
                         [](const auto& info) { return info.param.display; });

}  // namespace
