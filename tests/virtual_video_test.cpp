// Tests of the virtual PC's display adapters and video BIOS.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display_machine.h"
#include "platform/bios_system.h"
#include "platform/bios_video.h"
#include "platform/machine.h"
#include "platform/virtual/machine_state.h"
#include "virtual_pc_fixture.h"

using virtual_pc::Machine;

namespace {

// Whether a status port's bit 7 changes within this many reads.
bool bit_7_moves(Machine& m, uint16_t port, int reads) {
    uint8_t first = virtual_pc::video_port_read(state_of(m), port) & 0x80;
    for (int i = 0; i < reads; ++i)
        if ((virtual_pc::video_port_read(state_of(m), port) & 0x80) != first) return true;
    return false;
}

// ---- the names QTV_DISPLAY takes ----

TEST(DisplayProfiles, KnowTheAdaptersAndTheSecondOnesThatFitBesideThem) {
    for (const char* name : {"vga", "ega", "ega-mono", "vga-mono", "mcga", "mcga-mono", "cga", "mda", "hercules",
                             "none", "vga+mda", "vga+hercules", "ega+mda", "cga+hercules", "mcga-mono+mda"})
        EXPECT_TRUE(virtual_pc::display_profile_known(name)) << name;
    // Two monochrome adapters would answer at the same ports and memory.
    for (const char* name : {"", "VGA", "svga", "vga+", "vga+cga", "vga+vga", "mda+hercules", "hercules+mda",
                             "vga-mono+mda", "ega-mono+hercules", "none+mda", "vga+mda+hercules"})
        EXPECT_FALSE(virtual_pc::display_profile_known(name)) << name;
}

// The names a refusal lists: every one known, each beside-list name taking a second adapter.
TEST(DisplayProfiles, ListTheirNamesForARefusal) {
    EXPECT_EQ(virtual_pc::display_profile_names(false),
              "vga, vga-mono, ega, ega-mono, mcga, mcga-mono, cga, mda, hercules or none");
    std::string beside = virtual_pc::display_profile_names(true);
    EXPECT_EQ(beside, "vga, ega, mcga, mcga-mono or cga");
    for (std::string name : {"vga", "ega", "mcga", "mcga-mono", "cga"})
        EXPECT_TRUE(virtual_pc::display_profile_known(name + "+hercules")) << name;
}

// ---- what each profile answers ----

struct Answers {
    const char* display;
    bool ega_bios;
    uint8_t ega_bl;
    uint8_t bda_87, bda_89;
    uint16_t vector_10h, vector_43h;
    bool rom;
    uint8_t mode;
    uint8_t equipment_video;
    bool colour_port, mono_port;
};

void PrintTo(const Answers& a, std::ostream* os) { *os << a.display; }

class ProfileAnswers : public ::testing::TestWithParam<Answers> {};

TEST_P(ProfileAnswers, AreThoseOfThatKindOfMachine) {
    const Answers& a = GetParam();
    CurrentMachine c(display_config(a.display));
    Machine& m = c.m;
    EgaInformation info = bios_read_ega_information();
    if (a.ega_bios) {
        EXPECT_NE(info.bh, 0x55);
        EXPECT_EQ(info.bl, a.ega_bl);
    } else {
        EXPECT_EQ(info.bh, 0x55);
    }
    EXPECT_EQ(state_of(m).read(bios_data_segment, bda_ega_information), a.bda_87);
    EXPECT_EQ(state_of(m).read(bios_data_segment, bda_video_display_data), a.bda_89);
    EXPECT_EQ(state_of(m).read_word(vector_table_segment, vector_segment_word(video_vector)), a.vector_10h);
    EXPECT_EQ(state_of(m).read_word(vector_table_segment, vector_segment_word(font_vector)), a.vector_43h);
    EXPECT_EQ(state_of(m).read(0xC000, 0) == 0x55 && state_of(m).read(0xC000, 1) == 0xAA, a.rom);
    // Past its text the ROM's first 16 KiB are zeros; beyond them nothing answers.
    EXPECT_EQ(state_of(m).read(0xC000, 0x3FFF), a.rom ? 0x00 : 0xFF);
    EXPECT_EQ(state_of(m).read(0xC000, 0x4000), 0xFF);
    EXPECT_EQ(bios_read_video_mode(), a.mode);
    EXPECT_EQ(state_of(m).read(bios_data_segment, bda_equipment) & equipment_video_bits, a.equipment_video);
    EXPECT_EQ(port_read(0x3DA) != 0xFF, a.colour_port);
    EXPECT_EQ(port_read(0x3BA) != 0xFF, a.mono_port);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ProfileAnswers,
    ::testing::Values(Answers{"vga", true, 3, 0x60, 0x11, 0xC000, 0xC000, true, 3, 0x20, true, false},
                      Answers{"vga-mono", true, 3, 0x62, 0x17, 0xC000, 0xC000, true, 7, 0x30, false, true},
                      Answers{"ega", true, 3, 0x60, 0x00, 0xC000, 0xC000, true, 3, 0x20, true, false},
                      Answers{"ega-mono", true, 3, 0x62, 0x00, 0xC000, 0xC000, true, 7, 0x30, false, true},
                      Answers{"mcga", false, 0, 0x00, 0x11, 0xF000, 0xF000, false, 3, 0x20, true, false},
                      Answers{"mcga-mono", false, 0, 0x00, 0x17, 0xF000, 0xF000, false, 3, 0x20, true, false},
                      Answers{"cga", false, 0, 0x00, 0x00, 0xF000, 0xF000, false, 3, 0x20, true, false},
                      Answers{"mda", false, 0, 0x00, 0x00, 0xF000, 0xF000, false, 7, 0x30, false, true},
                      Answers{"hercules", false, 0, 0x00, 0x00, 0xF000, 0xF000, false, 7, 0x30, false, true},
                      Answers{"none", false, 0, 0x00, 0x00, 0xF000, 0xF000, false, 3, 0x00, false, false},
                      Answers{"cga+hercules", false, 0, 0x00, 0x00, 0xF000, 0xF000, false, 3, 0x20, true, true}),
    [](const ::testing::TestParamInfo<Answers>& info) {
        std::string name = info.param.display;
        for (char& ch : name)
            if (ch == '-' || ch == '+') ch = '_';
        return name;
    });

TEST(AdapterRom, HoldsItsCardsNameWithinTheFirstBytes) {
    auto text_of = [](Machine& m) {
        std::string s;
        for (uint16_t i = 0; i < 0x103; ++i) s.push_back(char(state_of(m).read(0xC000, i)));
        return s;
    };
    Machine vga(display_config("vga"));
    EXPECT_NE(text_of(vga).find("VGA"), std::string::npos);
    EXPECT_EQ(text_of(vga).find("EGA"), std::string::npos);
    Machine ega(display_config("ega"));
    EXPECT_NE(text_of(ega).find("EGA"), std::string::npos);
    Machine cga(display_config("cga"));
    EXPECT_EQ(text_of(cga), std::string(0x103, '\xFF'));
    // ROM keeps its bytes.
    state_of(vga).write(0xC000, 0, 0x00);
    EXPECT_EQ(state_of(vga).read(0xC000, 0), 0x55);
}

TEST(ConfigurationTable, CarriesTheModelByteAndTheMcgaIsAModel30) {
    {
        CurrentMachine c(display_config("mcga", 0xFC));
        ConfigurationTable t = bios_read_configuration_table();
        EXPECT_EQ(t.status, 0);
        EXPECT_EQ(state_of(c.m).read(t.table.segment, uint16_t(t.table.offset + 2)), 0xFA);
        EXPECT_EQ(state_of(c.m).read(t.table.segment, uint16_t(t.table.offset + 3)), 0x00);
        EXPECT_EQ(state_of(c.m).read(0xF000, 0xFFFE), 0xFA);
    }
    {
        CurrentMachine c(display_config("vga", 0xFC));
        ConfigurationTable t = bios_read_configuration_table();
        EXPECT_EQ(t.status, 0);
        EXPECT_EQ(state_of(c.m).read(t.table.segment, uint16_t(t.table.offset + 2)), 0xFC);
        EXPECT_EQ(state_of(c.m).read(t.table.segment, uint16_t(t.table.offset + 3)), 0x01);
        EXPECT_EQ(state_of(c.m).read(0xF000, 0xFFFE), 0xFC);
    }
    for (uint8_t model : {0xFF, 0xFE, 0xFD}) {
        CurrentMachine c(display_config("vga", model));
        EXPECT_NE(bios_read_configuration_table().status, 0) << int(model);
        EXPECT_EQ(state_of(c.m).read(0xF000, 0xFFFE), model);
    }
}

// ---- ports ----

TEST(StatusPorts, OnlyTheHerculesMovesBit7OfItsStatusPort) {
    Machine herc(display_config("hercules"));
    EXPECT_TRUE(bit_7_moves(herc, 0x3BA, 65536));
    Machine mda(display_config("mda"));
    EXPECT_FALSE(bit_7_moves(mda, 0x3BA, 65536));
    Machine ega_mono(display_config("ega-mono"));
    EXPECT_FALSE(bit_7_moves(ega_mono, 0x3BA, 65536));
    Machine none(display_config("none"));
    for (uint16_t port : {0x3DA, 0x3BA, 0x3BF, 0x3D9, 0x060})
        EXPECT_EQ(virtual_pc::video_port_read(state_of(none), port), 0xFF) << port;
}

TEST(StatusPorts, TheHerculesConfigurationPortExistsOnlyOnAHercules) {
    Machine mda(display_config("cga+mda"));
    virtual_pc::video_port_write(state_of(mda), 0x3BF, 0x03);
    EXPECT_EQ(state_of(mda).video.hercules_config, 0);
    Machine herc(display_config("cga+hercules"));
    virtual_pc::video_port_write(state_of(herc), 0x3BF, 0x01);
    EXPECT_EQ(state_of(herc).video.hercules_config, 0x01);
}

// ---- video memory ----

TEST(VideoMemory, AMonochromeAdapterRepeatsEvery4KiB) {
    Machine m(display_config("mda"));
    state_of(m).write(0xB000, 0x3FFF, 0x42);
    EXPECT_EQ(state_of(m).read(0xB000, 0x7FFF), 0x42);
    EXPECT_EQ(state_of(m).read(0xB000, 0x0FFF), 0x42);
    EXPECT_EQ(state_of(m).read(0xB800, 0x0FFF), 0xFF);  // nothing at B800h
    state_of(m).write(0xB800, 0x0000, 0x11);
    EXPECT_EQ(state_of(m).read(0xB800, 0x0000), 0xFF);
}

TEST(VideoMemory, AHerculesHas64KiBWhoseUpperHalfNeedsTheConfigurationPort) {
    Machine m(display_config("hercules"));
    state_of(m).write(0xB000, 0x3FFF, 0x01);
    state_of(m).write(0xB000, 0x7FFF, 0x02);
    EXPECT_EQ(state_of(m).read(0xB000, 0x3FFF), 0x01);
    EXPECT_EQ(state_of(m).read(0xB000, 0x7FFF), 0x02);
    state_of(m).write(0xB800, 0x0010, 0x33);
    EXPECT_EQ(state_of(m).read(0xB800, 0x0010), 0xFF);
    virtual_pc::video_port_write(state_of(m), 0x3BF, 0x03);
    state_of(m).write(0xB800, 0x0010, 0x33);
    EXPECT_EQ(state_of(m).read(0xB800, 0x0010), 0x33);
    EXPECT_EQ(state_of(m).read(0xB000, 0x0010), 0x20);  // the lower half is apart
}

TEST(VideoMemory, ACgaRepeatsEvery16KiBAndNothingIsWhereNoAdapterIs) {
    Machine cga(display_config("cga"));
    state_of(cga).write(0xB800, 0x0123, 0x77);
    EXPECT_EQ(state_of(cga).read(0xB800, 0x4123), 0x77);
    EXPECT_EQ(state_of(cga).read(0xB000, 0x0123), 0xFF);
    Machine none(display_config("none"));
    for (uint16_t segment : {0xA000, 0xB000, 0xB800}) {
        state_of(none).write(segment, 0x0100, 0x12);
        EXPECT_EQ(state_of(none).read(segment, 0x0100), 0xFF) << segment;
    }
    // Below the video windows memory is memory.
    state_of(none).write(0x9000, 0x0100, 0x12);
    EXPECT_EQ(state_of(none).read(0x9000, 0x0100), 0x12);
}

TEST(VideoMemory, AVgaMovesItsTextToB000InMode7) {
    CurrentMachine c(display_config("vga"));
    Machine& m = c.m;
    EXPECT_EQ(state_of(m).read(0xB800, 0), ' ');
    EXPECT_EQ(state_of(m).read(0xB000, 0), 0xFF);
    bios_set_video_mode(7);
    EXPECT_EQ(virtual_pc::visible_text_segment(state_of(m)), 0xB000);
    EXPECT_EQ(state_of(m).read(0xB000, 1), 0x07);
    EXPECT_EQ(state_of(m).read(0xB800, 0), 0xFF);
    EXPECT_NE(port_read(0x3BA), 0xFF);
    EXPECT_EQ(port_read(0x3DA), 0xFF);
    bios_set_video_mode(3);
    EXPECT_EQ(port_read(0x3BA), 0xFF);
    EXPECT_NE(port_read(0x3DA), 0xFF);
}

TEST(VideoMemory, BesideAMonochromeAdapterMode7GoesToThatAdapter) {
    CurrentMachine c(display_config("vga+mda"));
    Machine& m = c.m;
    state_of(m).write(0xB800, 0, 'C');
    bios_set_video_mode(7);
    EXPECT_EQ(state_of(m).video.mode, 7);
    EXPECT_EQ(state_of(m).read(0xB800, 0), 'C');       // the VGA keeps its page
    EXPECT_EQ(state_of(m).read(0xB000, 0x1000), ' ');  // the MDA's 4 KiB, cleared
    EXPECT_EQ(bios_read_ega_information().bh, 0);
}

// ---- INT 10h ----

TEST(VideoBios, AModeSetClearsEveryPageAndHomesEveryCursor) {
    CurrentMachine c(display_config("vga"));
    Machine& m = c.m;
    for (uint16_t offset : {0x0000, 0x0F9E, 0x1000, 0x7FFE}) state_of(m).write_word(0xB800, offset, 0x4E41);
    bios_set_cursor_position(0, 5, 6);
    bios_set_cursor_position(3, 7, 8);
    bios_set_cursor_shape(0, 13);
    bios_set_border_colour(4);
    bios_set_video_mode(3);
    for (uint16_t offset : {0x0000, 0x0F9E, 0x1000, 0x7FFE}) EXPECT_EQ(state_of(m).read_word(0xB800, offset), 0x0720);
    EXPECT_EQ(bios_read_cursor(0).row, 0);
    EXPECT_EQ(bios_read_cursor(3).column, 0);
    EXPECT_EQ(bios_read_cursor(0).start, 6);
    EXPECT_EQ(bios_read_cursor(0).end, 7);
    EXPECT_EQ(state_of(m).video.border, 0);
    // Bit 7 keeps the memory.
    state_of(m).write_word(0xB800, 0, 0x4E41);
    bios_set_video_mode(0x83);
    EXPECT_EQ(state_of(m).read_word(0xB800, 0), 0x4E41);
    EXPECT_EQ(bios_read_video_mode(), 3);
}

TEST(VideoBios, WritesACharacterAtThePagesCursorWithoutMovingIt) {
    CurrentMachine c(display_config("vga"));
    Machine& m = c.m;
    bios_set_cursor_position(0, 2, 79);
    bios_write_character('Q', 0, 0x1E);
    EXPECT_EQ(m.cell_character(2, 79), 'Q');
    EXPECT_EQ(m.cell_attribute(2, 79), 0x1E);
    EXPECT_EQ(bios_read_cursor(0).column, 79);
    bios_set_cursor_position(1, 0, 0);
    bios_write_character('P', 1, 0x70);
    EXPECT_EQ(state_of(m).read_word(0xB800, 0x1000), 0x7050);
    EXPECT_EQ(m.cell_character(0, 0), ' ');
}

struct ScrollCase {
    const char* name;
    uint8_t lines;
    uint8_t top, left, bottom, right;
    // What cell (row, column) holds after the call: the letter of the row it came from, or ' '.
    int row, column;
    char expected;
};

void PrintTo(const ScrollCase& s, std::ostream* os) { *os << s.name; }

class Scrolls : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolls, MoveTheWindowUpOrBlankIt) {
    const ScrollCase& s = GetParam();
    CurrentMachine c(display_config("vga"));
    Machine& m = c.m;
    for (int r = 0; r < 25; ++r)
        for (int col = 0; col < 80; ++col)
            state_of(m).write_word(0xB800, uint16_t((r * 80 + col) * 2), uint16_t(0x0700 | ('a' + r)));
    bios_scroll_window_up(s.lines, 0x4F, s.top, s.left, s.bottom, s.right);
    EXPECT_EQ(m.cell_character(s.row, s.column), s.expected);
    bool blanked = s.expected == ' ';
    EXPECT_EQ(m.cell_attribute(s.row, s.column), blanked ? 0x4F : 0x07);
}

INSTANTIATE_TEST_SUITE_P(Windows, Scrolls,
                         ::testing::Values(ScrollCase{"OneLineTop", 1, 0, 0, 24, 79, 0, 0, 'b'},
                                           ScrollCase{"OneLineBottomBlank", 1, 0, 0, 24, 79, 24, 79, ' '},
                                           ScrollCase{"ThreeLines", 3, 0, 0, 24, 79, 21, 5, 'y'},
                                           ScrollCase{"BlankAll", 0, 0, 0, 24, 79, 12, 40, ' '},
                                           ScrollCase{"MoreLinesThanTheWindowBlanks", 30, 0, 0, 24, 79, 3, 3, ' '},
                                           ScrollCase{"InsideAPartWindow", 1, 5, 10, 10, 20, 5, 10, 'g'},
                                           ScrollCase{"PartWindowBottomBlank", 1, 5, 10, 10, 20, 10, 20, ' '},
                                           ScrollCase{"LeftOfAPartWindowStays", 1, 5, 10, 10, 20, 5, 9, 'f'},
                                           ScrollCase{"BelowAPartWindowStays", 1, 5, 10, 10, 20, 11, 10, 'l'},
                                           ScrollCase{"CornersBeyondTheScreenClip", 1, 0, 0, 30, 90, 24, 79, ' '}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST(VideoBios, BorderIsKeptByColourCapableAdaptersOnly) {
    {
        CurrentMachine c(display_config("cga"));
        bios_set_border_colour(9);
        EXPECT_EQ(state_of(c.m).video.border, 9);
    }
    {
        CurrentMachine c(display_config("mda"));
        bios_set_border_colour(9);
        EXPECT_EQ(state_of(c.m).video.border, 0);
    }
}

TEST(VideoBios, TheScreenReadsComeFromTheModesPage) {
    CurrentMachine c(display_config("hercules"));
    bios_set_cursor_position(0, 3, 4);
    bios_write_character('M', 0, 0x0F);
    EXPECT_EQ(c.m.cell_character(3, 4), 'M');
    EXPECT_EQ(row_text(c.m, 3).substr(3, 3), " M ");
    EXPECT_EQ(state_of(c.m).read(0xB000, (3 * 80 + 4) * 2), 'M');
}

}  // namespace
