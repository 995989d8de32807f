// Names and values from outside printed so that they cannot act on the
// terminal or forge a line: a directory, a file, a setting, an option and a
// terminal type holding ESC, BEL, a newline and bytes that are not UTF-8, in
// every message of qtv and qtv-screen that shows one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/escaped_text.h"
#include "shell_command.h"
#include "terminal_pty.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string qtv_screen = std::string(QTV_BINARY_DIR) + "/host/qtv-screen";

TEST(EscapedText, ControlsAndStrayBytesAsLsEscapesThem) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"QTV.DAT", "QTV.DAT"},
        {"/tmp/a b/Jeu d'été", "/tmp/a b/Jeu d'été"},  // UTF-8, blanks and quotes stay
        {"\x1b]0;owned\a", "\\033]0;owned\\a"},
        {"one\ntwo\r\t\b\f\v", "one\\ntwo\\r\\t\\b\\f\\v"},
        {std::string("nul\0end", 7), "nul\\000end"},
        {"\x7f", "\\177"},
        {"\xff\xfe", "\\377\\376"},
        {"\xc2\x9b"
         "31m",
         "\\302\\23331m"},                    // C1 CSI, as UTF-8
        {"\x9b", "\\233"},                    // C1 CSI, a stray byte
        {"\xc0\xaf", "\\300\\257"},           // an overlong slash
        {"\xed\xa0\x80", "\\355\\240\\200"},  // a surrogate
        {"\xe2\x82", "\\342\\202"},           // cut short
        {"\xe2\x82\xac", "\xe2\x82\xac"},     // the euro sign
        {"\xf0\x9f\x8e\xae", "\xf0\x9f\x8e\xae"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(escaped(c.text, true), c.shown) << c.shown;
    // Where the terminal's set is not UTF-8, a byte A0h-FFh may mean anything and 80h-9Fh acts.
    EXPECT_EQ(escaped("Jeu d'été \x1b\xc4\x81", false), "Jeu d'\\303\\251t\\303\\251 \\033\\304\\201");
}

// ESC, BEL, a newline and stray bytes, as bash's $'...' writes them.
const std::string hostile_in_bash = "$'x\\e]0;owned\\a\\ny\\xff'";
const std::string hostile_shown = "x\\033]0;owned\\a\\ny\\377";

// Nothing in the output acts on a terminal: no control character but the
// lines' own ends, nothing that is not UTF-8, and the name shown escaped.
void expect_printed_safely(const std::string& output, const std::string& where,
                           const std::string& shown = hostile_shown) {
    SCOPED_TRACE(where);
    EXPECT_NE(output.find(shown), std::string::npos) << output;
    for (unsigned char c : output)
        if ((c < 0x20 && c != '\n') || c == 0x7f || c == 0xff) {
            ADD_FAILURE() << "a raw control or stray byte " << int(c) << " in: " << escaped(output);
            break;
        }
    // The name's newline would have made a line of its own that begins with "y".
    EXPECT_EQ(output.find("\ny"), std::string::npos) << escaped(output);
}

TEST(NamesPrinted, FromOutsideAreEscapedInEveryMessage) {
    TemporaryDirectory directory;
    ASSERT_EQ(shell("mkdir " + hostile_in_bash).exit_code, 0);
    struct Case {
        const char* where;
        std::string command;
        int exit_code;
        std::string shown = hostile_shown;
    };
    const std::string to_qtv = " COMSPEC=/bin/true '" + qtv + "'";
    const Case cases[] = {
        {"a game directory that is none", to_qtv + " ./" + hostile_in_bash + "/none", 2},
        {"the game directory that lacks QTV.DAT", "cd " + hostile_in_bash + " &&" + to_qtv + " </dev/null", 0},
        {"a directory named on the command line that lacks QTV.DAT", to_qtv + " " + hostile_in_bash + " </dev/null", 0},
        {"an extra operand", to_qtv + " . " + hostile_in_bash, 2},
        {"an option", to_qtv + " --" + hostile_in_bash, 2},
        {"a short option", to_qtv + " -$'\\e'", 2, "'\\033'"},
        {"a setting", " QTV_MODEL=" + hostile_in_bash + to_qtv, 2},
        {"the display setting", " QTV_DISPLAY=" + hostile_in_bash + to_qtv, 2},
        {"the screenshot's name", " QTV_SCREENSHOT=" + hostile_in_bash + "/none/x.png" + to_qtv, 2},
        {"a closing-screen file", " '" + qtv_screen + "' check " + hostile_in_bash, 1},
        {"a text file", " '" + qtv_screen + "' make " + hostile_in_bash + " out.scr", 1},
        {"an attribute", " '" + qtv_screen + "' make /dev/null out.scr --attr " + hostile_in_bash, 1},
    };
    for (const Case& c : cases) {
        ShellResult r = shell("{ " + c.command + "; } 2>&1");
        EXPECT_EQ(r.exit_code, c.exit_code) << c.where << ": " << escaped(r.output);
        expect_printed_safely(r.output, c.where, c.shown);
    }
}

// The terminal type is refused before curses starts, in the terminal itself.
TEST(NamesPrinted, TheTerminalTypeIsEscapedInItsRefusal) {
    std::string game = pty_run::make_temporary_directory("qtv-names-");
    pty_run::Session s;
    ASSERT_TRUE(s.start(game, {qtv}, {"TERM=x\x1b]0;owned\a\ny\xff", "COMSPEC=/bin/true"}, 25, 80));
    ASSERT_TRUE(s.wait_exit(10000));
    EXPECT_EQ(s.exit_code(), 2);
    // The terminal turns each newline into CR LF.
    std::string output;
    for (char c : s.output)
        if (c != '\r') output += c;
    expect_printed_safely(output, "TERM");
    pty_run::remove_directory(game);
}

}  // namespace
