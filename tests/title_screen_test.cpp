// Tests of the title screen.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/text_console.h"
#include "launcher/launcher.h"
#include "launcher/variables.h"
#include "virtual_pc_fixture.h"

namespace {

// The screen as the player sees it, in UTF-8; converted to code page 437 bytes below.
const std::map<int, std::pair<int, std::string>> title_rows = {
    {0, {10, "              ┌─────────┐"}},
    {1, {10, "        ┌─────┴───┐     │               (R)"}},
    {2, {10, "      ──│         │o    │──────────────────"}},
    {3, {10, "        │   ┌─────┴╨──┐ │  Association of"}},
    {4, {10, "        │   │         │─┘  Shareware"}},
    {5, {10, "        └───│    o    │    Professionals"}},
    {6, {10, "      ──────│    ║    │────────────────────"}},
    {7, {10, "            └────╨────┘    MEMBER"}},
    {12, {10, "This program is shareware.  Try it before you buy."}},
    {13, {10, "Please register it if you enjoy it."}},
    {15, {10, "Check out the previews of Vortamex III: The Ulmar Passage"}},
    {16, {10, "by choosing PREVIEWS from the main menu.  Choose INSTRUCTIONS"}},
    {17, {10, "for complete game documentation, hints and ordering info."}},
    {19, {10, "Look for other eye-popping shareware games from Quobix Games,"}},
    {20, {10, "The Player's Garden.  See what you've been missing!"}},
};

std::string cp437(const std::string& utf8) {
    static const std::map<std::string, char> box = {{"─", '\xC4'}, {"│", '\xB3'}, {"┌", '\xDA'},
                                                    {"┐", '\xBF'}, {"└", '\xC0'}, {"┘", '\xD9'},
                                                    {"┴", '\xC1'}, {"╨", '\xD0'}, {"║", '\xBA'}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        out += box.at(utf8.substr(i, 3));
        i += 3;
    }
    return out;
}

std::string expected_row(int row, bool after_key) {
    std::string line(80, ' ');
    auto found = title_rows.find(row);
    if (found != title_rows.end()) {
        std::string text = cp437(found->second.second);
        line.replace(size_t(found->second.first), text.size(), text);
    }
    if (row == 24) {
        if (after_key) line.replace(23, 32, " Loading Program -- Please wait ");
        else line.replace(26, 25, "Press any key to continue");
    }
    return line;
}

bool cursor_hidden(const virtual_pc::Machine& m) {
    return state_of(m).video.cursor_start == 0x0F && state_of(m).video.cursor_end == 0x00;
}

class TitleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        prepare_core();
        read_display_state();
        set_screen_mode(11);
    }
    VirtualPc pc;
};

TEST_F(TitleScreen, ShowsTheLogoAndNoticeAndWaitsWithTheCursorHidden) {
    state_of(pc.m).input_ended = false;
    bool checked_wait = false;
    pc.hooks.refill_keys = [&](bool) {
        if (checked_wait) return;
        checked_wait = true;
        // While the key is awaited: every cell as the table gives it, white on red.
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(row_text(pc.m, row), expected_row(row, false)) << "row " << row;
            for (int column = 0; column < 80; ++column)
                ASSERT_EQ(pc.m.cell_attribute(row, column), 0x4F) << row << "," << column;
        }
        EXPECT_TRUE(cursor_hidden(pc.m));
        pc.type("x");
    };
    show_title_screen();
    EXPECT_TRUE(checked_wait);
}

TEST_F(TitleScreen, AfterTheKeyRow24HoldsTheLoadingLineInBlackOnGrey) {
    pc.type(std::string("\0\x48", 2));  // an extended key, typed before the prompt
    show_title_screen();
    EXPECT_TRUE(state_of(pc.m).keys.empty());  // both bytes of the key taken
    for (int row = 0; row < 25; ++row) EXPECT_EQ(row_text(pc.m, row), expected_row(row, true)) << "row " << row;
    for (int column = 0; column < 80; ++column)
        EXPECT_EQ(pc.m.cell_attribute(24, column), column >= 23 && column <= 54 ? 0x70 : 0x4F) << column;
    EXPECT_TRUE(cursor_hidden(pc.m));
    EXPECT_EQ(console_state().attribute, 0x07);
    EXPECT_EQ(state_of(pc.m).video.border, 7);
}

TEST_F(TitleScreen, CtrlCIsAnOrdinaryKey) {
    pc.type("\x03");
    show_title_screen();
    EXPECT_EQ(row_text(pc.m, 24), expected_row(24, true));
    EXPECT_EQ(launcher_texts().scratch_text[0], 1);
    EXPECT_EQ(launcher_texts().scratch_text[1], 0x03);
}

}  // namespace
