// The title screen: logo, notice, the key wait and the loading line.
#include "console/keyboard.h"
#include "console/text_console.h"
#include "console/text_operations.h"
#include "launcher/launcher.h"

namespace {

constexpr uint16_t text_column = 10;
constexpr uint8_t black = 0, red = 4, light_grey = 7, bright_white = 15;

// Code page 437: the logo's box-drawing characters.
constexpr Literal logo_0 = Literal{"              \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"};
constexpr Literal logo_1 = Literal{"        \xDA\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xBF     \xB3               (R)"};
constexpr Literal logo_2 = Literal{
    "      \xC4\xC4\xB3         \xB3o    \xB3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"};
constexpr Literal logo_3 = Literal{"        \xB3   \xDA\xC4\xC4\xC4\xC4\xC4\xC1\xD0\xC4\xC4\xBF \xB3  Association of"};
constexpr Literal logo_4 = Literal{"        \xB3   \xB3         \xB3\xC4\xD9  Shareware"};
constexpr Literal logo_5 = Literal{"        \xC0\xC4\xC4\xC4\xB3    o    \xB3    Professionals"};
constexpr Literal logo_6 = Literal{
    "      \xC4\xC4\xC4\xC4\xC4\xC4\xB3    \xBA    "
    "\xB3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"};
constexpr Literal logo_7 = Literal{"            \xC0\xC4\xC4\xC4\xC4\xD0\xC4\xC4\xC4\xC4\xD9    MEMBER"};
constexpr const uint8_t* logo[] = {logo_0.bytes, logo_1.bytes, logo_2.bytes, logo_3.bytes,
                                   logo_4.bytes, logo_5.bytes, logo_6.bytes, logo_7.bytes};

constexpr Literal notice_1 = Literal{"This program is shareware.  Try it before you buy."};
constexpr Literal notice_2 = Literal{"Please register it if you enjoy it."};
constexpr Literal notice_3 = Literal{"Check out the previews of Vortamex III: The Ulmar Passage"};
constexpr Literal notice_4 = Literal{"by choosing PREVIEWS from the main menu.  Choose INSTRUCTIONS"};
constexpr Literal notice_5 = Literal{"for complete game documentation, hints and ordering info."};
constexpr Literal notice_6 = Literal{"Look for other eye-popping shareware games from Quobix Games,"};
constexpr Literal notice_7 = Literal{"The Player's Garden.  See what you've been missing!"};
constexpr const uint8_t* notice[] = {notice_1.bytes, notice_2.bytes, nullptr,        notice_3.bytes, notice_4.bytes,
                                     notice_5.bytes, nullptr,        notice_6.bytes, notice_7.bytes};

constexpr Literal prompt = Literal{"Press any key to continue"};
constexpr Literal loading = Literal{" Loading Program -- Please wait "};

void print_line_at_text_column(Text line) {
    tab_to(text_column);
    print_text(line);
    new_line();
}

}  // namespace

void show_title_screen() {
    show_cursor(0);
    set_foreground(bright_white);
    set_background(red);
    set_border(light_grey);
    clear_screen();
    for (Text line : logo) print_line_at_text_column(line);
    for (int i = 0; i < 4; ++i) new_line();
    for (Text line : notice) {
        if (line) print_line_at_text_column(line);
        else new_line();
    }
    move_cursor(24, 26);
    print_text(prompt.bytes);

    uint8_t* key = launcher_texts().scratch_text;
    do copy_text(key, poll_key());
    while (text_length(key) == 0);

    set_foreground(black);
    set_background(light_grey);
    move_cursor(24, 23);
    print_text(loading.bytes);
    set_foreground(light_grey);
    set_background(black);
}
