// Terminal keys to the bytes of DOS direct console input.
#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include <string>
#include <vector>

#include "host/key_decoder.h"
#include "host/key_translation.h"

using terminal_keys::DosKey;
using terminal_keys::translate_character;
using terminal_keys::translate_key_code;

namespace {

std::vector<int> bytes_of(const DosKey& k) { return std::vector<int>(k.bytes, k.bytes + k.length); }

struct CharacterCase {
    char32_t character;
    bool alt;
    std::vector<int> dos;
};

struct KeyCodeCase {
    int key_code;
    const char* name;
    std::vector<int> dos;
};

}  // namespace

TEST(TerminalKeys, CharactersAndControlKeys) {
    const CharacterCase cases[] = {
        {U'a', false, {0x61}},       {U'Z', false, {0x5A}}, {U' ', false, {0x20}},
        {U'~', false, {0x7E}},       {0x0D, false, {0x0D}},  // Enter
        {0x1B, false, {0x1B}},                               // Esc
        {0x7F, false, {0x08}},                               // Backspace as most terminals send it
        {0x08, false, {0x08}},                               // Backspace as Ctrl+H
        {0x09, false, {0x09}},                               // Tab
        {0x01, false, {0x01}},                               // Ctrl+A
        {0x03, false, {0x03}},                               // Ctrl+C: an ordinary key
        {0x1A, false, {0x1A}},                               // Ctrl+Z
        {0x00, false, {0x00, 0x03}},                         // Ctrl+@
        {U'é', false, {0x82}},       {U'Ç', false, {0x80}}, {U'░', false, {0xB0}},
        {U'ß', false, {0xE1}},       {U'€', false, {}},  // not in code page 437
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytes_of(translate_character(c.character, c.alt)), c.dos)
            << "U+" << std::hex << unsigned(c.character);
}

TEST(TerminalKeys, AltCombinations) {
    const CharacterCase cases[] = {
        {U'a', true, {0x00, 0x1E}},
        {U'q', true, {0x00, 0x10}},
        {U'Q', true, {0x00, 0x10}},
        {U'x', true, {0x00, 0x2D}},
        {U'm', true, {0x00, 0x32}},
        {U'z', true, {0x00, 0x2C}},
        {U'p', true, {0x00, 0x19}},
        {U'l', true, {0x00, 0x26}},
        {U'1', true, {0x00, 0x78}},
        {U'9', true, {0x00, 0x80}},
        {U'0', true, {0x00, 0x81}},
        {U'-', true, {0x00, 0x82}},
        {U'=', true, {0x00, 0x83}},
        {0x7F, true, {0x00, 0x0E}},
        {0x0D, true, {0x00, 0x1C}},
        // No Alt code of its own: Esc and the key, as typed.
        {U'.', true, {0x1B, 0x2E}},
        {0x1B, true, {0x1B, 0x1B}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytes_of(translate_character(c.character, c.alt)), c.dos)
            << "Alt+U+" << std::hex << unsigned(c.character);
}

TEST(TerminalKeys, EveryAltLetterHasItsKeysScanCode) {
    // The PC keyboard's letter rows, with each row's first scan code.
    const struct {
        const char* letters;
        int first_scan;
    } rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
    int seen = 0;
    for (const auto& row : rows)
        for (int i = 0; row.letters[i]; ++i, ++seen)
            EXPECT_EQ(bytes_of(translate_character(char32_t(row.letters[i]), true)),
                      (std::vector<int>{0x00, row.first_scan + i}))
                << row.letters[i];
    EXPECT_EQ(seen, 26);
}

TEST(TerminalKeys, CursorAndEditingKeys) {
    const KeyCodeCase cases[] = {
        {KEY_UP, "Up", {0, 0x48}},          {KEY_DOWN, "Down", {0, 0x50}},       {KEY_LEFT, "Left", {0, 0x4B}},
        {KEY_RIGHT, "Right", {0, 0x4D}},    {KEY_HOME, "Home", {0, 0x47}},       {KEY_END, "End", {0, 0x4F}},
        {KEY_PPAGE, "PgUp", {0, 0x49}},     {KEY_NPAGE, "PgDn", {0, 0x51}},      {KEY_IC, "Ins", {0, 0x52}},
        {KEY_DC, "Del", {0, 0x53}},         {KEY_A1, "keypad Home", {0, 0x47}},  {KEY_C3, "keypad PgDn", {0, 0x51}},
        {KEY_BTAB, "Shift+Tab", {0, 0x0F}}, {KEY_ENTER, "keypad Enter", {0x0D}}, {KEY_BACKSPACE, "Backspace", {0x08}},
        {KEY_MOUSE, "mouse", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(translate_key_code(c.key_code)), c.dos) << c.name;
}

TEST(TerminalKeys, FunctionKeysPlainShiftCtrlAlt) {
    const KeyCodeCase cases[] = {
        {KEY_F(1), "F1", {0, 0x3B}},         {KEY_F(5), "F5", {0, 0x3F}},         {KEY_F(10), "F10", {0, 0x44}},
        {KEY_F(11), "F11", {0, 0x85}},       {KEY_F(12), "F12", {0, 0x86}},       {KEY_F(13), "Shift+F1", {0, 0x54}},
        {KEY_F(22), "Shift+F10", {0, 0x5D}}, {KEY_F(23), "Shift+F11", {0, 0x87}}, {KEY_F(24), "Shift+F12", {0, 0x88}},
        {KEY_F(25), "Ctrl+F1", {0, 0x5E}},   {KEY_F(34), "Ctrl+F10", {0, 0x67}},  {KEY_F(36), "Ctrl+F12", {0, 0x8A}},
        {KEY_F(37), "Ctrl+Shift+F1", {}},    {KEY_F(49), "Alt+F1", {0, 0x68}},    {KEY_F(58), "Alt+F10", {0, 0x71}},
        {KEY_F(59), "Alt+F11", {0, 0x8B}},   {KEY_F(60), "Alt+F12", {0, 0x8C}},   {KEY_F(0), "F0", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(translate_key_code(c.key_code)), c.dos) << c.name;
}

TEST(TerminalKeys, EveryPlainFunctionKeyIsExtended) {
    for (int f = 1; f <= 10; ++f)
        EXPECT_EQ(bytes_of(translate_key_code(KEY_F(f))), (std::vector<int>{0x00, 0x3B + f - 1})) << "F" << f;
}

// The one decoder, fed bytes as a terminal in raw mode sends them.
namespace {

using terminal_keys::ByteDecoder;
using terminal_keys::Typed;

// What the bytes mean, in pieces fed one after the other and then flushed:
// each key's bytes, "break" or "stop".
std::vector<std::string> decoded(const std::vector<std::string>& pieces, bool flush = true) {
    ByteDecoder decoder;
    std::vector<Typed> typed;
    for (const auto& piece : pieces) decoder.feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), typed);
    if (flush) decoder.flush(typed);
    std::vector<std::string> out;
    for (const Typed& t : typed)
        out.push_back(t.kind == Typed::pc_break ? "break"
                      : t.kind == Typed::stop   ? "stop"
                                                : std::string(t.dos.bytes, t.dos.bytes + t.dos.length));
    return out;
}

std::string extended(int scan) { return std::string("\0", 1) + char(scan); }

}  // namespace

TEST(TerminalKeys, TheTerminalsOwnKeysBreakAndStop) {
    const struct {
        std::string sent;
        std::vector<std::string> meaning;
    } cases[] = {
        {"\x03", {"break"}},         // Ctrl+C
        {"\x1c", {"break"}},         // Ctrl+backslash
        {"\x1b\x03", {"break"}},     // Ctrl+Alt+C
        {"\x1a", {"stop"}},          // Ctrl+Z
        {"\x1b\x1a", {"\x1b\x1a"}},  // Alt+Ctrl+Z: Esc and the key, as typed
        {"x\x03y", {"x", "break", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded({c.sent}), c.meaning) << c.sent;
}

TEST(TerminalKeys, EscapeSequencesOfXtermVt220AndTheLinuxConsole) {
    const struct {
        const char* name;
        std::string sent;
        std::string dos;
    } cases[] = {
        {"Up", "\x1b[A", extended(0x48)},
        {"Up, application mode", "\x1bOA", extended(0x48)},
        {"Shift+Up", "\x1b[1;2A", extended(0x48)},
        {"End", "\x1b[F", extended(0x4F)},
        {"Home, VT220", "\x1b[1~", extended(0x47)},
        {"End, rxvt", "\x1b[8~", extended(0x4F)},
        {"Ins", "\x1b[2~", extended(0x52)},
        {"PgUp", "\x1b[5~", extended(0x49)},
        {"F1, Linux", "\x1b[[A", extended(0x3B)},
        {"F5, Linux", "\x1b[[E", extended(0x3F)},
        {"F1, VT220", "\x1b[11~", extended(0x3B)},
        {"F6", "\x1b[17~", extended(0x40)},
        {"F10", "\x1b[21~", extended(0x44)},
        {"F11", "\x1b[23~", extended(0x85)},
        {"Shift+F12", "\x1b[24;2~", extended(0x88)},
        {"Ctrl+F1", "\x1b[1;5P", extended(0x5E)},
        {"Alt+F4", "\x1b[1;3S", extended(0x6B)},
        {"keypad Enter", "\x1bOM", "\r"},
        {"Alt+a",
         "\x1b"
         "a",
         extended(0x1E)},
        {"Alt+e acute", "\x1b\xc3\xa9", "\x1b\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded({c.sent}), std::vector<std::string>{c.dos}) << c.name;
    // Sequences of no PC key are dropped whole, with nothing of them typed.
    EXPECT_EQ(decoded({"\x1b[200~", "\x1b[?1;2c", "\x1bOX", "z"}), std::vector<std::string>{"z"});
}

TEST(TerminalKeys, PiecesSplitAnywhereMeanTheSame) {
    const std::string keys = "\x1b[24;2~\xc3\xa9\x1bOP\x1b[[Bq\xe2\x96\x91";
    const std::vector<std::string> whole = decoded({keys});
    ASSERT_EQ(whole, (std::vector<std::string>{extended(0x88), "\x82", extended(0x3B), extended(0x3C), "q", "\xb0"}));
    for (size_t cut = 1; cut < keys.size(); ++cut)
        EXPECT_EQ(decoded({keys.substr(0, cut), keys.substr(cut)}), whole) << "cut at " << cut;
    // Unfinished, it is held until the flush.
    EXPECT_TRUE(decoded({"\x1b[2"}, false).empty());
    EXPECT_TRUE(decoded({"\xc3"}, false).empty());
}

TEST(TerminalKeys, WhatNoMoreFollowsIsTakenAsItStands) {
    const struct {
        const char* name;
        std::string sent;
        std::vector<std::string> meaning;
    } cases[] = {
        {"a lone Esc", "\x1b", {"\x1b"}},
        {"Esc, Esc", "\x1b\x1b", {"\x1b\x1b"}},
        {"Alt+[ alone", "\x1b[", {"\x1b["}},
        {"an unfinished sequence: Alt+[ and the rest", "\x1b[1", {"\x1b[", "1"}},
        {"a byte that is not UTF-8, as Latin-1", "\xe9", {"\x82"}},
        // Latin-1 \xc3 and \xc0 (A tilde, A grave) are not in code page 437: no key.
        {"a broken UTF-8 character", "\xc3z", {"", "z"}},
        {"an overlong encoding", "\xc0\xe9", {"", "\x82"}},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded({c.sent}), c.meaning) << c.name;
}
