// Tests of the closing screen: QTV.SCR painted, damaged files refused.
#include <gtest/gtest.h>

#include <string>

#include "console/text_console.h"
#include "files/error_state.h"
#include "files/error_trap.h"
#include "launcher/launcher.h"
#include "lifecycle/exit_path.h"
#include "platform/program.h"
#include "virtual_pc_fixture.h"

namespace {

std::string header(uint16_t segment, uint16_t offset, uint16_t length) {
    return std::string{'\xFD',       char(segment),    char(segment >> 8), char(offset), char(offset >> 8),
                       char(length), char(length >> 8)};
}

// Cells whose character and attribute tell their position apart.
std::string cells(uint16_t offset, uint16_t length) {
    std::string data;
    for (uint16_t i = 0; i < length; i += 2) {
        uint16_t cell = uint16_t((offset + i) / 2);
        data += char('A' + cell % 26);
        data += char(0x10 + cell % 7);
    }
    return data;
}

class ClosingScreen : public ::testing::Test {
protected:
    void SetUp() override {
        write_file("QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        pc.type(" ");
        // The game leaves every cell as '#' in 1Eh.
        pc.hooks.execute = [this](const std::string&, const std::vector<std::string>&) {
            for (uint16_t o = 0; o < 4000; o += 2) state_of(pc.m).write_word(0xB800, o, 0x1E23);
            return 0;
        };
    }
    void expect_cell(int row, int column, char character, uint8_t attribute) {
        EXPECT_EQ(pc.m.cell_character(row, column), uint8_t(character)) << row << "," << column;
        EXPECT_EQ(pc.m.cell_attribute(row, column), attribute) << row << "," << column;
    }

public:
    bool cursor_shown_at_row_23_column_1() const {
        return state_of(pc.m).video.cursor_row[0] == 23 && state_of(pc.m).video.cursor_column[0] == 1 &&
               state_of(pc.m).video.cursor_start != 0x0F;
    }
    bool game_cells_everywhere() const {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (pc.m.cell_character(r, c) != '#' || pc.m.cell_attribute(r, c) != 0x1E) return false;
        return true;
    }

protected:
    bool ended_on_missing_file_screen() const {
        return row_text(pc.m, 1).rfind("   A file necessary to run the program is missing.", 0) == 0;
    }
    TemporaryDirectory directory;
    VirtualPc pc;
};

TEST_F(ClosingScreen, AFullScreenImageReplacesEveryCellAndTheCursorStandsAtRow23Column1) {
    write_file("QTV.SCR", header(0xB800, 0, 4000) + cells(0, 4000));
    ASSERT_EQ(read_file("QTV.SCR").size(), 4007u);
    EXPECT_EQ(pc.run(), 0);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) expect_cell(r, c, char('A' + (r * 80 + c) % 26), uint8_t(0x10 + (r * 80 + c) % 7));
    EXPECT_EQ(state_of(pc.m).video.cursor_row[0], 23);
    EXPECT_EQ(state_of(pc.m).video.cursor_column[0], 1);
    EXPECT_NE(state_of(pc.m).video.cursor_start, 0x0F);  // shown again, in the shape of the mode
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
}

TEST_F(ClosingScreen, AnImageAtOffset160PaintsRowsOneAndTwoOnly) {
    // The segment word has no say in where the image goes; bytes after the data are ignored.
    write_file("QTV.SCR", header(0x1234, 160, 320) + cells(160, 320) + "trailing bytes");
    EXPECT_EQ(pc.run(), 0);
    for (int c = 0; c < 80; ++c) {
        expect_cell(0, c, '#', 0x1E);
        expect_cell(1, c, char('A' + (80 + c) % 26), uint8_t(0x10 + (80 + c) % 7));
        expect_cell(2, c, char('A' + (160 + c) % 26), uint8_t(0x10 + (160 + c) % 7));
        expect_cell(3, c, '#', 0x1E);
    }
    expect_cell(24, 79, '#', 0x1E);
}

TEST_F(ClosingScreen, AMissingFileIsLeftEmptyAndEndsOnTheMissingFileScreen) {
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(ended_on_missing_file_screen());
    ASSERT_TRUE(file_exists("QTV.SCR"));
    EXPECT_EQ(read_file("QTV.SCR"), "");
    EXPECT_EQ(read_file("QTV.DAT").substr(5, 3), " 0 ");
    EXPECT_NE(state_of(pc.m).video.cursor_start, 0x0F);  // the cursor was shown before the file was read
}

struct DamagedCase {
    std::string name;
    std::string file;
    uint8_t code;
};

class DamagedFiles : public ClosingScreen, public ::testing::WithParamInterface<DamagedCase> {};

// Caught by a trap of the test's own, which looks at the screen the moment the failure is found.
bool trapped;
bool untouched_when_trapped;
bool cursor_ready_when_trapped;
const ClosingScreen* watched;

TEST_P(DamagedFiles, AreRefusedBeforeAnyCellIsPainted) {
    write_file("QTV.SCR", GetParam().file);
    prepare_core();
    read_display_state();
    set_screen_mode(11);
    for (uint16_t o = 0; o < 4000; o += 2) state_of(pc.m).write_word(0xB800, o, 0x1E23);
    show_cursor(0);  // as the title screen leaves it
    move_cursor(5, 5);
    trapped = false;
    watched = this;
    set_error_trap([] {
        trapped = true;
        untouched_when_trapped = watched->game_cells_everywhere();
        cursor_ready_when_trapped = watched->cursor_shown_at_row_23_column_1();
        end_program();
    });
    program_run_saving_stack(paint_closing_screen);
    EXPECT_TRUE(trapped);
    EXPECT_TRUE(untouched_when_trapped);
    EXPECT_TRUE(cursor_ready_when_trapped);  // shown before the file was read
    EXPECT_EQ(error_state().code, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFiles,
    ::testing::Values(DamagedCase{"OneByte", "\xFD", error_end_of_file},
                      DamagedCase{"SixBytes", header(0, 0, 4000).substr(0, 6), error_end_of_file},
                      DamagedCase{"WrongSignature", "\xFE" + header(0, 0, 2).substr(1) + "Ax", error_disk},
                      DamagedCase{"ShortData", header(0, 0, 4000) + cells(0, 3998), error_end_of_file},
                      DamagedCase{"OddLength", header(0, 0, 3) + "Ax!", error_disk},
                      DamagedCase{"PastThePage", header(0, 3998, 4) + "AxBx", error_disk},
                      DamagedCase{"LongerThanTheWorkArea", header(0, 0, 14000) + std::string(14000, 'x'), error_disk},
                      DamagedCase{"WrappingOffset", header(0, 0xFFFE, 4) + "AxBx", error_disk}),
    [](const auto& info) { return info.param.name; });

TEST_F(ClosingScreen, AnEmptyImagePaintsNothingAndTheRunEndsNormally) {
    write_file("QTV.SCR", header(0xB800, 0, 0));
    EXPECT_EQ(pc.run(), 0);
    EXPECT_TRUE(game_cells_everywhere());
    EXPECT_EQ(error_state().code, 0);
    EXPECT_EQ(state_of(pc.m).video.cursor_row[0], 23);
}

TEST_F(ClosingScreen, TheLastCellOfThePageIsPaintedAtTheBound) {
    write_file("QTV.SCR", header(0, 3998, 2) + "Z\x4E");
    EXPECT_EQ(pc.run(), 0);
    expect_cell(24, 79, 'Z', 0x4E);
    expect_cell(24, 78, '#', 0x1E);
}

}  // namespace
