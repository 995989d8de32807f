// How cells, colours and the cursor of the text page look in a terminal.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

#include "host/cell_style.h"
#include "host/terminal.h"
#include "host/terminal_page.h"
#include "platform/virtual/machine_state.h"

using namespace terminal_display;

TEST(TerminalStyle, PcColoursBecomeTerminalColours) {
    // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then the bright eight.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour_of_pc(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalStyle, ColourAttributes) {
    const struct {
        uint8_t attribute;
        int foreground, background;
        bool blink;
    } cases[] = {
        {0x4F, 15, 1, false},                        // bright white on red: the title screen
        {0x70, 0, 7, false},                         // black on light grey: the loading line
        {0x07, 7, 0, false},  {0x1F, 15, 4, false},  // bright white on blue
        {0x14, 1, 4, false},                         // red on blue: the two the numbering swaps
        {0x9E, 11, 4, true},                         // yellow on blue, blinking
        {0xFF, 15, 7, true},  {0x00, 0, 0, false},
    };
    for (const auto& c : cases) {
        CellStyle s = cell_style(3, c.attribute);
        EXPECT_EQ(s.foreground, c.foreground) << std::hex << int(c.attribute);
        EXPECT_EQ(s.background, c.background) << std::hex << int(c.attribute);
        EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attribute);
        EXPECT_FALSE(s.underline);
        EXPECT_FALSE(s.hidden);
    }
}

TEST(TerminalStyle, MonochromeAttributes) {
    const struct {
        uint8_t attribute;
        const char* look;
        int foreground, background;
        bool underline, hidden, blink;
    } cases[] = {
        {0x07, "normal", 7, 0, false, false, false},
        {0x0F, "bright", 15, 0, false, false, false},
        {0x70, "reverse", 0, 7, false, false, false},
        {0x78, "reverse", 0, 7, false, false, false},
        {0xF0, "reverse blinking", 0, 7, false, false, true},
        {0x01, "underline", 7, 0, true, false, false},
        {0x09, "bright underline", 15, 0, true, false, false},
        {0x00, "hidden", 0, 0, false, true, false},
        {0x08, "hidden", 0, 0, false, true, false},
        {0x88, "hidden", 0, 0, false, true, false},
        {0x87, "normal blinking", 7, 0, false, false, true},
        {0x4F, "bright", 15, 0, false, false, false},
    };
    for (const auto& c : cases) {
        CellStyle s = cell_style(7, c.attribute);
        SCOPED_TRACE(std::string(c.look) + " " + std::to_string(c.attribute));
        EXPECT_EQ(s.foreground, c.foreground);
        EXPECT_EQ(s.background, c.background);
        EXPECT_EQ(s.underline, c.underline);
        EXPECT_EQ(s.hidden, c.hidden);
        EXPECT_EQ(s.blink, c.blink);
    }
}

TEST(TerminalStyle, CursorShapeVisibility) {
    const struct {
        uint8_t start, end;
        bool visible;
    } cases[] = {
        {0x06, 0x07, true},  {0x0B, 0x0C, true},  {0x00, 0x0F, true},
        {0x07, 0x07, true},  {0x0F, 0x00, false},  // how the launcher hides it
        {0x20, 0x07, false}, {0x26, 0x07, false}, {0x08, 0x07, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtual_pc::cursor_shape_visible(c.start, c.end), c.visible)
            << std::hex << int(c.start) << " " << int(c.end);
}

TEST(TerminalStyle, EveryCharacterIsOneColumnWide) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int c = 0; c < 256; ++c) {
        char32_t code = cp437_code_point(uint8_t(c));
        EXPECT_EQ(wcwidth(wchar_t(code)), 1) << "character " << std::hex << c << " U+" << unsigned(code);
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(TerminalStyle, CodePointsOfTheCodePage) {
    const struct {
        uint8_t character;
        char32_t code;
    } cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x1F, U'▼'}, {0x41, U'A'},
                 {0x7F, U'⌂'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xD0, U'╨'}, {0xFE, U'■'}};
    for (const auto& c : cases) EXPECT_EQ(cp437_code_point(c.character), c.code) << std::hex << int(c.character);
}

TEST(TerminalStyle, SizeRefusal) {
    EXPECT_EQ(size_refusal({25, 80}), "");
    EXPECT_EQ(size_refusal({24, 80}), "") << "80x24 shows a window of the page";
    EXPECT_EQ(size_refusal({50, 132}), "");
    EXPECT_NE(size_refusal({23, 80}).find("80 columns by 23 lines"), std::string::npos);
    EXPECT_NE(size_refusal({25, 79}), "");
    EXPECT_NE(size_refusal({0, 0}), "");
    // Every line of the message fits an 80-column terminal.
    std::string message = size_refusal({23, 79}) + "\n";
    for (size_t start = 0, end; (end = message.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << message;
}

// xterm-256color is offered for a type terminfo lacks, only where its entry is
// there, and never for a known type that cannot move the cursor.
TEST(TerminalStyle, TypeRefusalOffersXtermWhereItsEntryIsThere) {
    const std::string offer = "TERM=xterm-256color qtv";
    struct {
        const char* type;
        bool known, addressable, common_known, refused, offered;
    } cases[] = {
        {"xterm", true, true, true, false, false},        {"foot-extra", false, false, true, true, true},
        {"foot-extra", false, false, false, true, false}, {"", false, false, true, true, true},
        {nullptr, false, false, true, true, true},        {"dumb", true, false, true, true, false},
    };
    for (const auto& c : cases) {
        std::string message = terminal_type_refusal(c.type, c.known, c.addressable, c.common_known);
        SCOPED_TRACE(message);
        EXPECT_EQ(!message.empty(), c.refused);
        EXPECT_EQ(message.find(offer) != std::string::npos, c.offered);
        if (c.refused) {
            EXPECT_NE(message.find("echo x | qtv > page.txt"), std::string::npos);
        }
        std::string lines = message + "\n";
        for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u);
    }
}

// The window of 24 rows holds the cursor's row, and moves only when the cursor leaves it.
TEST(TerminalStyle, WindowOfTwentyFourRowsFollowsTheCursor) {
    const struct {
        int previous_top, cursor_row, shown_rows, top;
    } cases[] = {
        {0, 0, 24, 0}, {0, 23, 24, 0}, {0, 24, 24, 1}, {1, 23, 24, 1}, {1, 1, 24, 1},
        {1, 0, 24, 0}, {0, 30, 24, 1}, {0, 24, 25, 0}, {0, 12, 25, 0}, {5, 3, 25, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_top(c.previous_top, c.cursor_row, c.shown_rows), c.top)
            << c.previous_top << " " << c.cursor_row << " " << c.shown_rows;
}

namespace {

StyleSequences marked_sequences() {
    StyleSequences s;
    s.reset = "<0>";
    for (int c = 0; c < 16; ++c) s.foreground[c] = "<f" + std::to_string(c) + ">";
    for (int c = 0; c < 8; ++c) s.background[c] = "<b" + std::to_string(c) + ">";
    s.blink = "<blink>";
    s.underline = "<ul>";
    s.reverse = "<rev>";
    return s;
}

void fill(virtual_pc::Machine& m, uint16_t segment, uint8_t attribute) {
    for (int i = 0; i < 2000; ++i) {
        state_of(m).write(segment, uint16_t(i * 2), ' ');
        state_of(m).write(segment, uint16_t(i * 2 + 1), attribute);
    }
}

}  // namespace

TEST(TerminalPage, RunsOfOneStyleAndTheirColours) {
    virtual_pc::Machine m;
    fill(m, 0xB800, 0x07);
    const char* text = "Hi\x01";
    for (int i = 0; text[i]; ++i) {
        state_of(m).write(0xB800, uint16_t(i * 2), uint8_t(text[i]));
        state_of(m).write(0xB800, uint16_t(i * 2 + 1), 0x4F);
    }
    state_of(m).write(0xB800, 7, 0x9E);  // column 3: blinking yellow on blue
    state_of(m).video.cursor_row[0] = 1;
    std::string page = styled_page(m, marked_sequences());
    std::string first_line = page.substr(0, page.find('\n'));
    EXPECT_EQ(first_line, "<0><f15><b1>Hi☺<0><f11><b4><blink> <0><f7><b0>" + std::string(76, ' ') + "<0>");
    // Down to the cursor's row, then the shell's prompt.
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 2);
}

TEST(TerminalPage, KeepsRowsBelowTheCursorThatShowSomething) {
    virtual_pc::Machine m;
    fill(m, 0xB800, 0x07);
    state_of(m).video.cursor_row[0] = 0;
    state_of(m).write(0xB800, uint16_t((20 * 80 + 5) * 2 + 1), 0x10);  // a blue space on row 20
    std::string page = styled_page(m, marked_sequences());
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 21);
}

TEST(TerminalPage, MonochromePageAndNoColourTerminal) {
    virtual_pc::MachineConfig config;
    config.display = "mda";
    virtual_pc::Machine m(config);
    state_of(m).video.mode = 7;
    fill(m, 0xB000, 0x07);
    state_of(m).write(0xB000, 0, 'A');
    state_of(m).write(0xB000, 1, 0x70);
    state_of(m).write(0xB000, 2, 'B');
    state_of(m).write(0xB000, 3, 0x00);  // hidden
    StyleSequences plain = marked_sequences();
    for (auto& f : plain.foreground) f.clear();
    for (auto& b : plain.background) b.clear();
    std::string page = styled_page(m, plain);
    EXPECT_EQ(page.substr(0, page.find('\n')), "<0><rev>A<0> <0>" + std::string(78, ' ') + "<0>");
}
