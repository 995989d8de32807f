// Bad QTV.DAT and QTV.SCR files on DOS: QTV.COM under DOSBox must leave the
// same screen, the same QTV.DAT and the same QTV.SCR as the host launcher on
// the virtual PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dosbox_harness.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string good_state = "Player One\r\n 0 \r\n 0 \r\n";

std::string image(uint8_t signature, uint16_t offset, uint16_t length, const std::string& cells) {
    std::string s{char(signature),  0, 0, char(offset & 0xFF), char(offset >> 8), char(length & 0xFF),
                  char(length >> 8)};
    return s + cells;
}

std::string cells(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += std::string{char('A' + i % 26), '\x1E'};
    return s;
}

struct BadFiles {
    const char* name;
    bool state_present;
    std::string state;
    bool screen_present;
    std::string screen;
    bool ends_missing;  // on the missing-file screen, else on the closing screen
};

void PrintTo(const BadFiles& c, std::ostream* os) { *os << c.name; }

// What a run left behind.
struct Outcome {
    std::vector<uint8_t> page;  // the colour text page
    int cursor_row = -1, cursor_column = -1;
    std::string state, screen;
    bool state_present = false, screen_present = false, temporary_left = false;
};

Outcome on_the_host(const BadFiles& c, uint8_t model) {
    TemporaryDirectory directory;
    virtual_pc::MachineConfig config;
    config.model = model;
    VirtualPc pc(config);
    if (c.state_present) write_file("QTV.DAT", c.state);
    if (c.screen_present) write_file("QTV.SCR", c.screen);
    pc.type("\r");
    EXPECT_EQ(pc.run(), 0);
    Outcome o;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            o.page.push_back(pc.m.cell_character(row, column)), o.page.push_back(pc.m.cell_attribute(row, column));
    o.cursor_row = state_of(pc.m).video.cursor_row[0];
    o.cursor_column = state_of(pc.m).video.cursor_column[0];
    if ((o.state_present = file_exists("QTV.DAT"))) o.state = read_file("QTV.DAT");
    if ((o.screen_present = file_exists("QTV.SCR"))) o.screen = read_file("QTV.SCR");
    o.temporary_left = file_exists("QTV.$$$");
    return o;
}

class DosboxBadFiles : public ::testing::TestWithParam<BadFiles> {};

TEST_P(DosboxBadFiles, LeaveTheSameScreenAndFilesAsOnTheHost) {
    std::string message;
    if (!dosbox::available(message)) GTEST_FAIL() << message;
    const BadFiles& c = GetParam();
    dosbox::Run run("vgaonly");
    for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM", "RECORD.COM"}) run.put_program(program);
    if (c.state_present) run.put_file("QTV.DAT", c.state);
    if (c.screen_present) run.put_file("QTV.SCR", c.screen);
    run.commands = {"PREPARE K1C0D", "RECORD RECORD.OUT QTV.COM"};
    ASSERT_TRUE(run.execute(message)) << message;
    auto recordings = run.recordings();
    ASSERT_EQ(recordings.size(), 1u);
    const dosbox::Recording& dos = recordings.front();
    EXPECT_EQ(dos.exit_code, 0);

    Outcome host = on_the_host(c, dos.model);
    const char* missing = "   A file necessary to run the program is missing.";
    EXPECT_EQ(dos.row_text(1).rfind(missing, 0) == 0, c.ends_missing);
    for (int row = 0; row < 25; ++row) {
        std::string host_row;
        for (int column = 0; column < 80; ++column) host_row += char(host.page[size_t(row * 160 + column * 2)]);
        EXPECT_EQ(dos.row_text(row), host_row) << "row " << row;
    }
    EXPECT_EQ(dos.colour_page, host.page) << "characters and attributes";
    EXPECT_EQ(dos.cursor_row, host.cursor_row);
    EXPECT_EQ(dos.cursor_column, host.cursor_column);
    EXPECT_EQ(run.has_file("QTV.DAT"), host.state_present);
    if (host.state_present) {
        EXPECT_EQ(run.read_file("QTV.DAT"), host.state);
    }
    EXPECT_EQ(run.has_file("QTV.SCR"), host.screen_present);
    if (host.screen_present) {
        EXPECT_EQ(run.read_file("QTV.SCR"), host.screen);
    }
    EXPECT_FALSE(run.has_file("QTV.$$$"));
    EXPECT_FALSE(host.temporary_left);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DosboxBadFiles,
    ::testing::Values(BadFiles{"StateEmpty", true, "", true, image(0xFD, 0, 320, cells(160)), true},
                      BadFiles{"StateTwoItems", true, "ABC\r\n 0 \r\n", true, image(0xFD, 0, 320, cells(160)), true},
                      BadFiles{"StateThirdItemUnended", true, "ABC\r\n 0 \r\n 252" + std::string(10, '\x1A'), true,
                               image(0xFD, 0, 320, cells(160)), true},
                      BadFiles{"StateQuotedCommaAndBases", true, "\"A,B\"C\r\n&H1F\r\n-7\r\n", true,
                               image(0xFD, 160, 320, cells(160)), false},
                      BadFiles{"StateFirstLineOf300", true, std::string(300, 'x') + "\r\n 0 \r\n 252 \r\n", true,
                               image(0xFD, 0, 4000, cells(2000)), false},
                      BadFiles{"ScreenMissing", true, good_state, false, "", true},
                      BadFiles{"ScreenHeaderCut", true, good_state, true, std::string("\xFD\x00\x00", 3), true},
                      BadFiles{"ScreenWrongSignature", true, good_state, true, image(0xFC, 0, 320, cells(160)), true},
                      BadFiles{"ScreenDataShort", true, good_state, true, image(0xFD, 0, 320, cells(20)), true},
                      BadFiles{"ScreenOddLength", true, good_state, true, image(0xFD, 0, 3, cells(2)), true},
                      BadFiles{"ScreenPastThePage", true, good_state, true, image(0xFD, 3998, 4, cells(2)), true},
                      BadFiles{"ScreenEmptyImage", true, good_state, true, image(0xFD, 0, 0, cells(8)), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
