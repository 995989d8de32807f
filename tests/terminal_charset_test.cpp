// Code page 437 in terminals whose character set is not UTF-8: the forms of
// each character, and the bytes qtv and qtv-screen show send to a
// pseudo-terminal under the C locale, Latin-1, KOI8-R and UTF-8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "host/character_set.h"
#include "pc_text/cp437.h"
#include "tests/terminal_pty.h"
#include "tests/test_locales.h"
#include "tests/x_terminal.h"

namespace {

using namespace terminal_display;

const std::string qtv = QTV_BINARY_DIR "/host/qtv";
const std::string qtv_screen = QTV_BINARY_DIR "/host/qtv-screen";
constexpr int wait_ms = 10000;

// xterm's line drawing as its terminfo entry has it.
LineDrawing xterm_lines() {
    LineDrawing lines;
    lines.enter = "\x1b(0";
    lines.exit = "\x1b(B";
    for (char letter : std::string("`afgijklmnopqrstuvwxyz{|}~")) lines.byte_of[uint8_t(letter)] = uint8_t(letter);
    return lines;
}

bool control_byte(unsigned b) { return b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F); }

TEST(TerminalCharacterSet, CodesetNames) {
    const struct {
        const char* name;
        CharacterSet set;
    } cases[] = {
        {"UTF-8", CharacterSet::utf8},           {"utf8", CharacterSet::utf8},
        {"ISO-8859-1", CharacterSet::latin1},    {"ISO8859-1", CharacterSet::latin1},
        {"ISO-8859-15", CharacterSet::latin9},   {"KOI8-R", CharacterSet::koi8r},
        {"IBM437", CharacterSet::cp437},         {"CP437", CharacterSet::cp437},
        {"ANSI_X3.4-1968", CharacterSet::ascii}, {"KOI8-U", CharacterSet::ascii},
        {"EUC-JP", CharacterSet::ascii},         {"", CharacterSet::ascii},
    };
    for (const auto& c : cases) EXPECT_EQ(character_set_named(c.name), c.set) << c.name;
}

// Each set's own form first, then the terminal's line drawing, then ASCII.
TEST(TerminalCharacterSet, EachCharactersForm) {
    constexpr auto text = CellForm::text, lines = CellForm::line_drawing;
    const struct {
        CharacterSet set;
        uint8_t character;
        CellForm::Kind kind;
        uint8_t byte;
    } cases[] = {
        {CharacterSet::ascii, 'A', text, 'A'},    {CharacterSet::ascii, 0x82, text, 'e'},   // é
        {CharacterSet::ascii, 0xC9, lines, 'l'},  {CharacterSet::ascii, 0xCD, lines, 'q'},  // ╔ ═
        {CharacterSet::ascii, 0xBA, lines, 'x'},  {CharacterSet::ascii, 0xB1, lines, 'a'},  // ║ ▒
        {CharacterSet::ascii, 0xF2, lines, 'z'},  {CharacterSet::ascii, 0xDB, text, '#'},   // ≥ █
        {CharacterSet::ascii, 0x01, text, 'o'},   {CharacterSet::ascii, 0x00, text, ' '},
        {CharacterSet::latin1, 0x82, text, 0xE9}, {CharacterSet::latin1, 0xAB, text, 0xBD},  // é ½
        {CharacterSet::latin1, 0xF8, text, 0xB0}, {CharacterSet::latin1, 0xC4, lines, 'q'},  // ° ─
        {CharacterSet::latin1, 0xE1, text, 0xDF}, {CharacterSet::latin1, 0xFF, text, 0xA0},  // ß, no-break space
        {CharacterSet::latin9, 0xAB, text, '%'},  {CharacterSet::latin9, 0x82, text, 0xE9},  // ½ is not in 8859-15
        {CharacterSet::koi8r, 0xCD, text, 0xA0},  {CharacterSet::koi8r, 0xBA, text, 0xA1},   // ═ ║
        {CharacterSet::koi8r, 0xC9, text, 0xA5},  {CharacterSet::koi8r, 0xC4, lines, 'q'},   // ╔; ─ is 80h
        {CharacterSet::koi8r, 0xB0, lines, 'a'},  {CharacterSet::koi8r, 0x82, text, 'e'},    // ░ is 90h
        {CharacterSet::cp437, 0xB0, text, 0xB0},  {CharacterSet::cp437, 0xE1, text, 0xE1},   // ░ ß
        {CharacterSet::cp437, 0x82, text, 'e'},   {CharacterSet::cp437, 0x9C, lines, '}'},   // é, £ are C1
        {CharacterSet::cp437, 0x03, text, '*'},
    };
    LineDrawing lines_of_xterm = xterm_lines();
    for (const auto& c : cases) {
        CellForm form = cell_form(c.set, lines_of_xterm, c.character);
        SCOPED_TRACE(testing::Message() << "set " << int(c.set) << " character " << std::hex << int(c.character));
        EXPECT_EQ(form.kind, c.kind);
        EXPECT_EQ(int(form.byte), int(c.byte));
    }
    // Without line drawing, boxes are ASCII.
    EXPECT_EQ(cell_form(CharacterSet::ascii, {}, 0xC9).byte, '+');
    EXPECT_EQ(cell_form(CharacterSet::ascii, {}, 0xCD).byte, '=');
    EXPECT_EQ(cell_form(CharacterSet::latin1, {}, 0xB3).byte, '|');
    // UTF-8 is the code page as it was.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(cell_form(CharacterSet::utf8, {}, uint8_t(c)).code_point, cp437_code_point(uint8_t(c)));
}

// No character of any set is ever a control: not C0, DEL, nor 80h-9Fh.
TEST(TerminalCharacterSet, NoCharacterIsAControl) {
    const LineDrawing lines_of_xterm = xterm_lines();
    for (CharacterSet set :
         {CharacterSet::ascii, CharacterSet::latin1, CharacterSet::latin9, CharacterSet::koi8r, CharacterSet::cp437})
        for (const LineDrawing* lines : {&lines_of_xterm, static_cast<const LineDrawing*>(nullptr)})
            for (int c = 0; c < 256; ++c) {
                CellForm form = cell_form(set, lines ? *lines : LineDrawing{}, uint8_t(c));
                unsigned sent = form.kind == CellForm::line_drawing ? lines->byte_of[form.byte] : form.byte;
                EXPECT_FALSE(control_byte(sent)) << int(set) << " " << c;
                if (set == CharacterSet::ascii) {
                    EXPECT_LT(sent, 0x80u) << c;
                }
            }
}

// A game directory whose closing screen holds boxes, accents, a fraction,
// shades and a symbol of the line-drawing set.
class CharsetGame {
public:
    CharsetGame() : dir_(pty_run::make_temporary_directory("qtv-charset-")) {
        if (dir_.empty()) return;
        pty_run::write_text_file(dir_ + "/QTV.DAT", "ABC\r\n 0 \r\n 252 \r\n");
        pty_run::write_text_file(dir_ + "/closing.txt", "\n╔══════════════╗\n║ café ½ ░ ≥ 5 ║\n╚══════════════╝\n");
        built_ =
            std::system(("'" + qtv_screen + "' make '" + dir_ + "/closing.txt' '" + dir_ + "/QTV.SCR'").c_str()) == 0;
    }
    ~CharsetGame() { pty_run::remove_directory(dir_); }
    bool ready() const { return built_; }
    const std::string& path() const { return dir_; }
    std::string file(const std::string& name) const { return pty_run::read_text_file(dir_ + "/" + name); }

private:
    std::string dir_;
    bool built_ = false;
};

struct LocaleCase {
    const char* name;
    std::string lang;
    std::vector<std::string> page_has;  // in what show (and qtv at its end) writes
    std::vector<std::string> page_lacks;
};

// What reaches the terminal: never a byte 80h-9Fh, the page in the set's
// forms, and at the end of qtv's output exactly what qtv-screen show writes.
TEST(TerminalCharacterSet, TheBytesEachLocaleGets) {
    test_locales::Locales locales;
    ASSERT_TRUE(locales.ready()) << "localedef or its sources are missing: install them with `make deps`";
    const std::string into_lines = "\x1b(0", out_of_lines = "\x1b(B";
    const LocaleCase cases[] = {
        {"C",
         "LANG=C",
         {into_lines + "lqqqqqqqqqqqqqqk",
          "caf"
          "e % " +
              into_lines + "a" + out_of_lines + " " + into_lines + "z"},
         {"\xc3"}},
        {"Latin-1",
         "LANG=en_US.ISO-8859-1",
         {into_lines + "lqqq", "caf\xE9 \xBD " + into_lines + "a" + out_of_lines},
         {"\xc3"}},
        {"KOI8-R",
         "LANG=ru_RU.KOI8-R",
         {"\xA5\xA0\xA0\xA0",
          "\xA1 caf"
          "e % " +
              into_lines + "a"},
         {"\xc3"}},
        {"UTF-8", "LANG=C.UTF-8", {"╔══════════════╗", "café ½ ░ ≥"}, {into_lines}},
        // A UTF-8 locale that is not installed still names a UTF-8 terminal.
        {"UTF-8, not installed", "LANG=xx_YY.UTF-8", {"╔══════════════╗", "café ½ ░ ≥"}, {into_lines}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetGame game;
        ASSERT_TRUE(game.ready());
        std::vector<std::string> settings{"TERM=xterm-256color", c.lang, locales.locpath(), "COMSPEC=/bin/true"};
        pty_run::Session run;
        ASSERT_TRUE(run.start(game.path(), {qtv}, settings, 25, 80));
        ASSERT_TRUE(run.read_until("Press any key to continue", wait_ms)) << run.output;
        run.send("x");
        ASSERT_TRUE(run.wait_exit(wait_ms)) << run.output;
        EXPECT_EQ(run.exit_code(), 0);
        pty_run::Session show;
        ASSERT_TRUE(show.start(game.path(), {qtv_screen, "show", "QTV.SCR"}, settings, 25, 80));
        ASSERT_TRUE(show.wait_exit(wait_ms));
        EXPECT_EQ(show.exit_code(), 0) << show.output;
        if (std::string(c.name).rfind("UTF-8", 0) != 0) {
            for (const std::string* out : {&run.output, &show.output})
                for (unsigned char b : *out)
                    ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << "a C1 control: " << std::hex << int(b);
        }
        for (const auto& s : c.page_has) EXPECT_NE(show.output.find(s), std::string::npos) << s << "\n" << show.output;
        for (const auto& s : c.page_lacks)
            EXPECT_EQ(show.output.find(s), std::string::npos) << s << "\n" << show.output;
        ASSERT_GE(run.output.size(), show.output.size());
        // The pty turns show's newlines into CR LF as it does qtv's.
        EXPECT_EQ(run.output.substr(run.output.size() - show.output.size()), show.output);
    }
}

}  // namespace

namespace {

// Keys from a pipe, the page to a terminal of another set: the page as text
// in that set, boxes in ASCII, no control sequence and no C1 byte.
TEST(TerminalCharacterSet, ThePrintedPageOnATerminalOfAnotherSet) {
    test_locales::Locales locales;
    ASSERT_TRUE(locales.ready());
    CharsetGame game;
    ASSERT_TRUE(game.ready());
    pty_run::Session s;
    ASSERT_TRUE(s.start_function(25, 80, [&]() -> int {
        int keys[2];
        if (pipe(keys) != 0 || write(keys[1], "x", 1) != 1) return 126;
        close(keys[1]);
        dup2(keys[0], STDIN_FILENO);
        return pty_run::exec_in(
            game.path(), {qtv},
            {"TERM=xterm-256color", "LANG=en_US.ISO-8859-1", locales.locpath(), "COMSPEC=/bin/true"});
    }));
    ASSERT_TRUE(s.wait_exit(wait_ms)) << s.output;
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_NE(s.output.find("+==============+\r\n| caf\xE9 \xBD . > 5 |"), std::string::npos) << s.output;
    EXPECT_EQ(s.output.find('\x1b'), std::string::npos);
    for (unsigned char b : s.output) ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << std::hex << int(b);
}

}  // namespace

namespace {

// xterm under Xvfb in the C locale and in Latin-1, as a person runs qtv
// there: the closing page's boxes stand drawn (xterm's screen dump holds
// line-drawing cells where they are), the accent where the set has it, and
// xterm has answered nothing onto the shell's line.
TEST(TerminalCharacterSet, InXtermTheBoxesStandAndNothingAnswers) {
    test_locales::Locales locales;
    ASSERT_TRUE(locales.ready());
    x_terminal::Display display;
    ASSERT_TRUE(display.ready()) << "Xvfb is missing: install it with `make deps`";
    // xterm keeps a line-drawing cell as the letter less 5Fh (l 0Dh, q 12h,
    // x 19h, a 02h), and dumps a space as a no-break space.
    const std::string space = "\u00a0", box_top = "\x0d\x12\x12\x12\x12", box_side = "\x19" + space + "caf";
    const struct {
        const char* lang;
        std::string accent;  // as the dump (UTF-8) has it
    } cases[] = {{"LANG=C", "cafe" + space + "%" + space + "\x02"},
                 {"LANG=en_US.ISO-8859-1", "caf\u00e9" + space + "\u00bd" + space + "\x02"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        CharsetGame game;
        ASSERT_TRUE(game.ready());
        pty_run::write_text_file(game.path() + "/run.sh",
                                 "sh -c 'echo $$ > pid; exec \"$0\"' '" + qtv +
                                     "'\n"
                                     "echo $? > rc\n"
                                     // What the terminal sent back after the run, as the shell would read it.
                                     "stty -icanon -echo min 0 time 10\n"
                                     "cat > answered\n"
                                     "stty sane\n"
                                     "touch done\n"
                                     "exec sleep 60\n");
        x_terminal::Window window(display, x_terminal::Emulator::xterm, game.path(), "run.sh",
                                  {c.lang, locales.locpath(), "COMSPEC=/bin/true"});
        ASSERT_TRUE(window.ready()) << "xterm is missing: install it with `make deps`";
        ASSERT_TRUE(x_terminal::wait_until([&] {
            std::string pid = game.file("pid");
            if (pid.empty()) return false;
            int fd =
                open(("/proc/" + pid.substr(0, pid.find('\n')) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
            termios modes{};
            bool raw = fd >= 0 && tcgetattr(fd, &modes) == 0 && !(modes.c_lflag & ICANON);
            if (fd >= 0) close(fd);
            return raw;
        })) << "qtv never took the terminal";
        window.keys("x");
        ASSERT_TRUE(x_terminal::wait_until([&] { return access((game.path() + "/done").c_str(), F_OK) == 0; }));
        EXPECT_EQ(game.file("rc"), "0\n");
        EXPECT_EQ(game.file("answered"), "") << "xterm answered a control";
        window.keys("F12");
        std::string dump;
        ASSERT_TRUE(x_terminal::wait_until([&] {
            std::string name = tmux_screen::run("ls '" + game.path() + "' | grep '^xterm.*xhtml$'");
            if (name.empty()) return false;
            dump = game.file(name.substr(0, name.find('\n')));
            return dump.find("</html>") != std::string::npos;
        })) << "no screen dump";
        EXPECT_NE(dump.find(box_top), std::string::npos) << dump;
        EXPECT_NE(dump.find(box_side), std::string::npos) << dump;
        EXPECT_NE(dump.find(c.accent), std::string::npos) << dump;
    }
}

}  // namespace
