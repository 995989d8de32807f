// Tests of the text console: modes, colours, border, cursor, output and tabs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console_state.h"
#include "console/display.h"
#include "console/text_console.h"
#include "files/file_table.h"
#include "lifecycle/start_up.h"
#include "platform/bios_video.h"
#include "virtual_pc_fixture.h"

using virtual_pc::Call;
using virtual_pc::Machine;
using virtual_pc::MachineConfig;
using virtual_pc::PlatformCall;
using virtual_pc::TestMachine;

namespace {

// The last platform call, as it was asked for.
PlatformCall last_request(const TestMachine& m) {
    if (m.test.calls().empty()) {
        ADD_FAILURE() << "no platform call";
        return {};
    }
    const PlatformCall& c = m.test.calls().back();
    return {c.call, c.arguments, c.names};
}

MachineConfig display(const std::string& name) {
    MachineConfig c;
    c.display = name;
    return c;
}

// A machine through start-up's display steps and the launcher's first mode set.
struct ConsolePc {
    explicit ConsolePc(const std::string& name = "vga", bool set_mode = true) : pc(display(name)) {
        pc.m.test.record_calls = false;
        prepare_core();
        if (set_mode) set_screen_mode(11);
    }
    TestMachine& m() { return pc.m; }
    int row() { return state_of(pc.m).video.cursor_row[0]; }
    int column() { return state_of(pc.m).video.cursor_column[0]; }
    ConsoleState& state() { return console_state(); }
    // Every cell of the text page as character and attribute.
    std::string cells() {
        std::string s;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                s.push_back(char(pc.m.cell_character(r, c)));
                s.push_back(char(pc.m.cell_attribute(r, c)));
            }
        return s;
    }
    VirtualPc pc;
};

void print(const std::string& s) {
    static uint8_t text[256];
    text[0] = uint8_t(s.size());
    for (size_t i = 0; i < s.size(); ++i) text[1 + i] = uint8_t(s[i]);
    print_text(text);
}

// Row r holds the letter 'a' + r in attribute 1Fh, straight in the page.
void fill_rows(Machine& m, uint16_t segment) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            state_of(m).write_word(segment, uint16_t((r * 80 + c) * 2), uint16_t(0x1F00 | ('a' + r)));
}

std::string blank_page(uint8_t attribute) {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += {' ', char(attribute)};
    return s;
}

// ---- mode set and start-up adoption ----

TEST(ScreenMode, ColourTextIsClearedGreyOnBlackWithTheCursorHome) {
    ConsolePc c("vga", false);
    fill_rows(c.m(), 0xB800);
    state_of(c.m()).video.cursor_row[0] = 9;
    set_screen_mode(11);
    EXPECT_EQ(state_of(c.m()).video.mode, 3);
    EXPECT_EQ(c.cells(), blank_page(0x07));
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(c.column(), 0);
    EXPECT_EQ(c.state().attribute, 0x07);
    EXPECT_EQ(c.state().screen_number, 11);
    EXPECT_EQ(c.state().screen_segment, 0xB800);
    EXPECT_EQ(c.state().window_bottom, 24);
    EXPECT_EQ(c.state().window_right, 79);
}

struct ModeCase {
    uint16_t code;
    uint8_t mode;
    uint8_t equipment_after;  // from 1Dh: bits 4-5 01b and other bits set
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "code " << std::hex << c.code << " mode " << int(c.mode) << std::dec;
}

class ModeByCode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeByCode, SelectsTheModeAndTellsTheBiosWhichAdapterToDrive) {
    ConsolePc c("vga+mda", false);
    state_of(c.m()).write(bios_data_segment, bda_equipment, 0x1D);
    display_state().display_code = GetParam().code;
    display_state().adapter_class = uint8_t(GetParam().code & 0x0F);
    set_screen_mode(11);
    EXPECT_EQ(state_of(c.m()).video.mode, GetParam().mode);
    EXPECT_EQ(c.state().mode_number, GetParam().mode);
    EXPECT_EQ(c.state().screen_number, GetParam().mode == 7 ? 2 : 11);
    EXPECT_EQ(c.state().screen_segment, GetParam().mode == 7 ? 0xB000 : 0xB800);
    EXPECT_EQ(state_of(c.m()).read(bios_data_segment, bda_equipment), GetParam().equipment_after);
}

INSTANTIATE_TEST_SUITE_P(Codes, ModeByCode,
                         ::testing::Values(ModeCase{0x0003, 7, 0x1D}, ModeCase{0x00FF, 7, 0x3D},
                                           ModeCase{0xFFFF, 7, 0x3D}, ModeCase{0x0004, 3, 0x1D},
                                           ModeCase{0x0000, 3, 0x1D}, ModeCase{0x0014, 3, 0x2D},
                                           ModeCase{0x0021, 3, 0x2D}, ModeCase{0x0027, 3, 0x2D}));

// Every class of the table: mode 7 where its row names no colour adapter.
TEST(ScreenMode, FollowsTheMonochromeColumnOfTheClassTable) {
    for (const AdapterClass& row : adapter_classes) {
        ConsolePc c("vga", false);
        uint16_t code = row.number == class_mono_alone ? code_mono_alone : uint16_t(row.number);
        display_state().display_code = code;
        display_state().adapter_class = uint8_t(code & class_bits);
        set_screen_mode(colour_text_screen);
        EXPECT_EQ(state_of(c.m()).video.mode, row.monochrome ? mono_text_mode : colour_text_mode) << row.name;
    }
}

TEST(ScreenMode, AnEgaOnAMonochromeMonitorKeepsItsTextAtB000) {
    ConsolePc c("ega", false);
    display_state().display_code = 0x0002;
    display_state().adapter_class = 0x02;
    set_screen_mode(11);
    EXPECT_EQ(state_of(c.m()).video.mode, 3);
    EXPECT_EQ(c.state().screen_segment, 0xB000);
}

TEST(ScreenMode, StartUpAdoptsTheModeInForceWithoutClearing) {
    for (const char* name : {"vga", "mda"}) {
        VirtualPc pc(display(name));
        fill_rows(pc.m, virtual_pc::visible_text_segment(state_of(pc.m)));
        state_of(pc.m).video.cursor_start = 0x26;  // a program before hid the cursor
        state_of(pc.m).video.cursor_end = 0x07;
        prepare_core();
        ConsoleState& s = console_state();
        bool mono = std::string(name) == "mda";
        EXPECT_EQ(s.mode_number, mono ? 7 : 3) << name;
        EXPECT_EQ(s.screen_number, mono ? 2 : 3) << name;
        EXPECT_EQ(s.screen_segment, mono ? 0xB000 : 0xB800) << name;
        EXPECT_EQ(s.attribute, 0x07);
        EXPECT_EQ(s.direct_output, 1);
        EXPECT_EQ(s.cursor_shown, 0);
        EXPECT_EQ(s.cursor_start, 0x26);
        EXPECT_EQ(pc.m.cell_character(3, 5), 'd') << name;
        // Shown again, the shape loses its hiding bit.
        show_cursor(1);
        EXPECT_EQ(state_of(pc.m).video.cursor_start, 0x06);
        EXPECT_EQ(state_of(pc.m).video.cursor_end, 0x07);
    }
}

// ---- colours, border, cursor ----

struct ColourCase {
    const char* name;
    void (*calls)();
    uint8_t attribute;  // from 07h
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, ChangeTheAttributeAndNothingOnTheScreen) {
    ConsolePc c;
    print("x");
    GetParam().calls();
    EXPECT_EQ(c.state().attribute, GetParam().attribute);
    EXPECT_EQ(c.m().cell_attribute(0, 0), 0x07);
}

INSTANTIATE_TEST_SUITE_P(Calls, Colours,
                         ::testing::Values(ColourCase{"WhiteOnRed",
                                                      [] {
                                                          set_foreground(15);
                                                          set_background(4);
                                                      },
                                                      0x4F},
                                           ColourCase{"BlackOnGrey",
                                                      [] {
                                                          set_foreground(0);
                                                          set_background(7);
                                                      },
                                                      0x70},
                                           ColourCase{"GreyOnBlack",
                                                      [] {
                                                          set_background(4);
                                                          set_foreground(7);
                                                          set_background(0);
                                                      },
                                                      0x07},
                                           ColourCase{"Foreground20",
                                                      [] {
                                                          set_background(4);
                                                          set_foreground(20);
                                                      },
                                                      0x14},
                                           ColourCase{"Background20",
                                                      [] {
                                                          set_foreground(15);
                                                          set_background(0x20);
                                                      },
                                                      0x20},
                                           ColourCase{"LowByteOnly", [] { set_foreground(0x0102); }, 0x02}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(Colours, ClearScreenFillsEveryCellInTheColoursInForce) {
    ConsolePc c;
    fill_rows(c.m(), 0xB800);
    move_cursor(12, 40);
    set_foreground(15);
    set_background(4);
    clear_screen();
    EXPECT_EQ(c.cells(), blank_page(0x4F));
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(c.column(), 0);
    EXPECT_EQ(c.state().column_counter, 0);
}

TEST(Border, IsSetInColourTextAndLeftAloneInMonochromeText) {
    ConsolePc colour;
    set_border(7);
    EXPECT_EQ(state_of(colour.m()).video.border, 7);
    EXPECT_EQ(colour.state().attribute, 0x07);

    // A VGA driving mode 7 has a border register, but the console leaves it.
    ConsolePc mono("vga-mono", false);
    display_state().display_code = 0x00FF;
    set_screen_mode(11);
    ASSERT_EQ(state_of(mono.m()).video.mode, 7);
    set_border(7);
    EXPECT_EQ(state_of(mono.m()).video.border, 0);

    ConsolePc adopted("vga-mono", false);  // mode 7 from start-up
    set_border(7);
    EXPECT_EQ(state_of(adopted.m()).video.border, 0);
}

TEST(Cursor, HidingAndShowingBringsBackTheShapeOfTheLastModeSet) {
    ConsolePc c;
    show_cursor(0);
    EXPECT_EQ(state_of(c.m()).video.cursor_start, 0x0F);
    EXPECT_EQ(state_of(c.m()).video.cursor_end, 0x00);
    EXPECT_FALSE(
        virtual_pc::cursor_shape_visible(state_of(c.m()).video.cursor_start, state_of(c.m()).video.cursor_end));
    bios_set_cursor_shape(0, 13);  // as a game might
    show_cursor(1);
    EXPECT_EQ(state_of(c.m()).video.cursor_start, 6);
    EXPECT_EQ(state_of(c.m()).video.cursor_end, 7);
    EXPECT_TRUE(virtual_pc::cursor_shape_visible(state_of(c.m()).video.cursor_start, state_of(c.m()).video.cursor_end));
    EXPECT_EQ(c.state().cursor_shown, 1);
}

TEST(Cursor, AModeSetReappliesTheShapeOnlyOnceShown) {
    ConsolePc c("mda", false);
    display_state().display_code = 0x00FF;
    set_screen_mode(11);
    EXPECT_EQ(c.state().cursor_start, 11);
    EXPECT_EQ(c.state().cursor_end, 12);
    show_cursor(0);
    set_screen_mode(11);
    EXPECT_EQ(c.state().cursor_shown, 0);
    c.m().test.record_calls = true;
    set_screen_mode(11);
    EXPECT_EQ(last_request(c.m()), (PlatformCall{Call::read_cursor, {0x00}}));  // hidden: the shape is only read
    show_cursor(5);
    bios_set_cursor_shape(2, 3);
    c.m().test.clear_calls();
    set_screen_mode(11);  // the BIOS resets the shape; the console applies what it read after the switch
    EXPECT_EQ(last_request(c.m()), (PlatformCall{Call::set_cursor_shape, {0x0B, 0x0C}}));
    EXPECT_EQ(state_of(c.m()).video.cursor_start, 11);
    EXPECT_EQ(state_of(c.m()).video.cursor_end, 12);
}

// ---- character output ----

TEST(Output, TextGoesAtTheCursorInTheCurrentAttributeWithNoLineEnd) {
    ConsolePc c;
    move_cursor(4, 10);
    set_foreground(14);
    print("Hi!");
    EXPECT_EQ(row_text(c.m(), 4).substr(10, 3), "Hi!");
    EXPECT_EQ(c.m().cell_attribute(4, 12), 0x0E);
    EXPECT_EQ(c.m().cell_attribute(4, 13), 0x07);
    EXPECT_EQ(c.row(), 4);
    EXPECT_EQ(c.column(), 13);
    EXPECT_EQ(c.state().column_counter, 13);
}

TEST(Output, AnEmptyTextChangesNothing) {
    for (const char* name : {"vga", "mda"}) {
        ConsolePc c(name, false);
        display_state().display_code = std::string(name) == "mda" ? 0x00FF : 0x0004;
        set_screen_mode(11);
        move_cursor(3, 7);
        c.state().column_counter = 42;
        std::string before = c.cells();
        print("");
        EXPECT_EQ(c.row(), 3) << name;
        EXPECT_EQ(c.column(), 7) << name;
        EXPECT_EQ(c.state().column_counter, 42) << name;
        EXPECT_EQ(c.cells(), before) << name;
    }
}

TEST(Output, NewLineGoesToTheNextRowInColumnZero) {
    ConsolePc c;
    move_cursor(5, 30);
    new_line();
    EXPECT_EQ(c.row(), 6);
    EXPECT_EQ(c.column(), 0);
    EXPECT_EQ(c.state().column_counter, 0);
}

TEST(Output, ALineFeedAloneKeepsTheColumnAndTheCounter) {
    ConsolePc c;
    move_cursor(5, 30);
    output_character('\n');
    EXPECT_EQ(c.row(), 6);
    EXPECT_EQ(c.column(), 30);
    EXPECT_EQ(c.state().column_counter, 30);
}

TEST(Output, ACharacterInColumn79WrapsToColumnZeroOfTheNextRow) {
    ConsolePc c;
    move_cursor(2, 78);
    print("ABC");
    EXPECT_EQ(c.m().cell_character(2, 78), 'A');
    EXPECT_EQ(c.m().cell_character(2, 79), 'B');
    EXPECT_EQ(c.m().cell_character(3, 0), 'C');
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.column(), 1);
    EXPECT_EQ(c.state().column_counter, 1);
}

TEST(Output, ACharacterAtRow24Column79ScrollsWithTheNewLineInTheCurrentAttribute) {
    ConsolePc c;
    fill_rows(c.m(), 0xB800);
    move_cursor(24, 79);
    set_foreground(14);
    set_background(1);
    print("Z");
    EXPECT_EQ(row_text(c.m(), 0), std::string(80, 'b'));
    EXPECT_EQ(row_text(c.m(), 22), std::string(80, 'x'));
    EXPECT_EQ(row_text(c.m(), 23), std::string(79, 'y') + "Z");
    EXPECT_EQ(c.m().cell_attribute(23, 79), 0x1E);
    EXPECT_EQ(row_text(c.m(), 24), std::string(80, ' '));
    for (int col = 0; col < 80; ++col) EXPECT_EQ(c.m().cell_attribute(24, col), 0x1E) << col;
    EXPECT_EQ(c.row(), 24);
    EXPECT_EQ(c.column(), 0);
}

TEST(Output, NewLineOnRow24LosesRowZero) {
    ConsolePc c;
    fill_rows(c.m(), 0xB800);
    move_cursor(24, 12);
    set_background(2);
    new_line();
    EXPECT_EQ(row_text(c.m(), 0), std::string(80, 'b'));
    EXPECT_EQ(row_text(c.m(), 23), std::string(80, 'y'));
    EXPECT_EQ(row_text(c.m(), 24), std::string(80, ' '));
    EXPECT_EQ(c.m().cell_attribute(24, 0), 0x27);
    EXPECT_EQ(c.row(), 24);
    EXPECT_EQ(c.column(), 0);
}

// ---- tab_to counts on the console's own counter ----

TEST(Tab, AfterClearScreenWritesTenSpacesInTheCurrentAttribute) {
    ConsolePc c;
    set_foreground(15);
    set_background(4);
    tab_to(10);
    print("X");
    for (int col = 0; col < 10; ++col) {
        EXPECT_EQ(c.m().cell_character(0, col), ' ');
        EXPECT_EQ(c.m().cell_attribute(0, col), 0x4F) << col;
    }
    EXPECT_EQ(c.m().cell_character(0, 10), 'X');
    EXPECT_EQ(c.m().cell_attribute(0, 11), 0x07);
    EXPECT_EQ(c.column(), 11);
}

TEST(Tab, AfterAMoveCountsFromTheMovedColumn) {
    ConsolePc c;
    move_cursor(5, 20);
    set_background(1);
    tab_to(25);
    EXPECT_EQ(c.row(), 5);
    EXPECT_EQ(c.column(), 25);
    EXPECT_EQ(c.m().cell_attribute(5, 19), 0x07);
    EXPECT_EQ(c.m().cell_attribute(5, 20), 0x17);
    EXPECT_EQ(c.m().cell_attribute(5, 24), 0x17);
    EXPECT_EQ(c.m().cell_attribute(5, 25), 0x07);
}

TEST(Tab, WhenTheCounterIsAlreadyThereOrPastWritesNothing) {
    ConsolePc c;
    move_cursor(3, 30);
    std::string before = c.cells();
    tab_to(30);
    tab_to(10);
    EXPECT_EQ(c.row(), 3);
    EXPECT_EQ(c.column(), 30);
    EXPECT_EQ(c.cells(), before);
}

TEST(Tab, TheBiosCursorIsNeverReadBackIntoTheCounter) {
    ConsolePc c;
    new_line();
    bios_set_cursor_position(0, 1, 40);  // moved behind the console's back
    tab_to(10);
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(c.column(), 50);
}

// ---- output into a file ----

TEST(Output, WhileADestinationIsSetCharactersGoToThatFile) {
    for (const char* name : {"vga", "mda"}) {
        TemporaryDirectory directory;
        ConsolePc c(name, false);
        display_state().display_code = std::string(name) == "mda" ? 0x00FF : 0x0004;
        set_screen_mode(11);
        constexpr Literal file_name{"OUT.TXT"};
        open_file(1, file_name.bytes, FileMode::output);
        std::string before = c.cells();
        file_table().output_destination = 1;
        print("AB");
        tab_to(4);
        new_line();
        file_table().output_destination = 0;
        close_file(1);
        // File output leaves the console's counter alone: the tab counts from 0.
        EXPECT_EQ(read_file("OUT.TXT").substr(0, 8), "AB    \r\n") << name;
        EXPECT_EQ(c.state().column_counter, 0) << name;
        EXPECT_EQ(c.cells(), before) << name;
        EXPECT_EQ(c.row(), 0);
        EXPECT_EQ(c.column(), 0);
    }
}

// ---- the direct output path of monochrome text ----

// One run of output on a monochrome display, the direct path on or off.
struct Drawn {
    std::string cells;
    int row, column, counter;
    size_t character_writes;
    std::string b000;  // the page's bytes, read from memory rather than through the cell helpers
    uint16_t cell(int r, int c) const {
        size_t at = size_t(r * 80 + c) * 2;
        return uint16_t(uint8_t(b000[at]) | uint8_t(b000[at + 1]) << 8);
    }
};

Drawn draw_in_mode_7(bool direct) {
    ConsolePc c("mda", false);
    display_state().display_code = 0x00FF;
    set_screen_mode(11);
    c.state().direct_output = direct ? 1 : 0;
    c.m().test.record_calls = true;
    fill_rows(c.m(), 0xB000);
    set_foreground(0);
    set_background(7);
    move_cursor(1, 70);
    print("a text that wraps past column 79");
    new_line();
    print("   this program.  If you have CGA graphics, you may");
    move_cursor(24, 0);
    print(std::string(170, '#') + "end");
    size_t writes = c.m().test.count(Call::write_character);
    std::string b000;
    for (uint16_t offset = 0; offset < 4000; ++offset) b000.push_back(char(state_of(c.m()).read(0xB000, offset)));
    return {c.cells(), c.row(), c.column(), c.state().column_counter, writes, b000};
}

// Worked out by hand: two wraps on row 24 scroll the page up twice, so the
// wrapped first text's second part ends up on row 0 and the second text on row 1.
TEST(DirectOutput, PutsTheCharactersAtB000AndTheCursorAfterThem) {
    Drawn direct = draw_in_mode_7(true);
    ASSERT_EQ(direct.character_writes, 0u);  // the direct path was taken
    EXPECT_EQ(direct.cell(0, 0), 0x7000 | 't');
    EXPECT_EQ(direct.cell(0, 21), 0x7000 | '9');
    EXPECT_EQ(direct.cell(0, 22), 0x1F00 | 'c') << "the letter of its old row 2 stays after the text";
    EXPECT_EQ(direct.cell(1, 0), 0x7000 | ' ');
    EXPECT_EQ(direct.cell(1, 3), 0x7000 | 't');
    EXPECT_EQ(direct.cell(2, 0), 0x1F00 | 'e') << "old row 4, untouched";
    EXPECT_EQ(direct.cell(22, 0), 0x7000 | '#');
    EXPECT_EQ(direct.cell(23, 79), 0x7000 | '#');
    EXPECT_EQ(direct.cell(24, 9), 0x7000 | '#');
    EXPECT_EQ(direct.cell(24, 10), 0x7000 | 'e');
    EXPECT_EQ(direct.cell(24, 12), 0x7000 | 'd');
    EXPECT_EQ(direct.cell(24, 13), 0x7000 | ' ') << "blanked by the scroll in the attribute in force";
    EXPECT_EQ(direct.row, 24);
    EXPECT_EQ(direct.column, 13);
}

TEST(DirectOutput, GivesTheSameScreenAsTheBiosPath) {
    Drawn bios = draw_in_mode_7(false);
    Drawn direct = draw_in_mode_7(true);
    EXPECT_GT(bios.character_writes, 0u);
    EXPECT_EQ(direct.character_writes, 0u);  // the direct path was taken
    EXPECT_EQ(direct.cells, bios.cells);
    EXPECT_EQ(direct.row, bios.row);
    EXPECT_EQ(direct.column, bios.column);
    EXPECT_EQ(direct.counter, bios.counter);
    EXPECT_EQ(bios.row, 24);
    EXPECT_EQ(bios.column, 13);
}

TEST(DirectOutput, IsNotTakenInColourTextAfterTheModeSet) {
    ConsolePc c;
    c.m().test.record_calls = true;
    print("abc");
    EXPECT_EQ(c.m().test.count(Call::write_character), 3u);
    EXPECT_EQ(row_text(c.m(), 0).substr(0, 3), "abc");
}

// ---- whole runs ----

TEST(WholeRun, OnACgaTheRefusedScreenIsInColourTextOnAClearedPage) {
    TemporaryDirectory directory;
    VirtualPc pc(display("cga"));
    fill_rows(pc.m, 0xB800);
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(state_of(pc.m).video.mode, 3);
    EXPECT_FALSE(file_exists("QTV.DAT"));
    for (int row : {0, 5, 12, 24}) {
        EXPECT_EQ(row_text(pc.m, row), std::string(80, ' ')) << row;
        EXPECT_EQ(pc.m.cell_attribute(row, 40), 0x07) << row;
    }
}

TEST(WholeRun, WithNoAdapterTheRunEndsInMonochromeText) {
    TemporaryDirectory directory;
    VirtualPc pc(display("none"));
    EXPECT_EQ(pc.run(), 0);
    EXPECT_EQ(state_of(pc.m).video.mode, 7);
    EXPECT_EQ(state_of(pc.m).read(bios_data_segment, bda_equipment) & equipment_video_bits, equipment_mono);
}

}  // namespace
