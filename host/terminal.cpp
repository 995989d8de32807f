// The terminal front-end of the virtual PC, through ncursesw and terminfo.
#include "host/terminal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/break_signals.h"
#include "host/cell_style.h"
#include "host/character_set.h"
#include "host/input_wait.h"
#include "host/key_decoder.h"
#include "host/key_reader.h"
#include "host/run_launcher.h"
#include "host/terminal_page.h"
#include "host/terminal_title.h"
#include "host/terminfo_text.h"

using virtual_pc::Machine;

namespace terminal_display {

std::string size_refusal(TerminalSize size) {
    if (size.rows >= smallest_rows && size.columns >= page_columns) return {};
    return "qtv: the terminal is " + std::to_string(size.columns) + " columns by " + std::to_string(size.rows) +
           " lines; qtv needs " + std::to_string(page_columns) + " by " + std::to_string(smallest_rows) +
           " or more.\nEnlarge the window and start qtv again.";
}

}  // namespace terminal_display

namespace {

using namespace terminal_display;

using terminal_keys::Typed;
constexpr int cursor_invisible = 0, cursor_normal = 1;
constexpr int base_colours = 8;
constexpr short first_pair = 1;
constexpr int cursor_hidden = -1, cursor_unknown = -2;

TerminalSize size_of_terminal(int fd) {
    winsize w{};
    if (ioctl(fd, TIOCGWINSZ, &w) != 0) return {};
    return {w.ws_row, w.ws_col};
}

}  // namespace

namespace terminal_display {

class TerminalSession::FrontEnd {
public:
    explicit FrontEnd(Machine& m) : m_(m) {}
    ~FrontEnd() {
        finish();
        break_signals::attach(nullptr);
    }
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    bool start(std::string& message);
    void refill_keys(bool wait);
    void child_hook(bool child_running);
    void finish();

private:
    void set_up_colours();
    void draw(bool everything);
    void take_resize();
    void take_stop();
    // whole_job: the suspend key, which stops the job as the terminal would; else a SIGTSTP that came.
    void stop_here(bool whole_job);
    // The terminal handed back by break_signals if a signal ends qtv meanwhile.
    void hold_terminal();
    void keep_enter_a_newline();
    // Only once the modes are as they were found.
    void release_terminal();
    bool held_ = false;
    std::string hand_back_;
    void show_title(bool shown);
    bool read_available_keys();  // false at the end of input
    bool take(const Typed& typed);
    attr_t attributes_of(const CellStyle& style, short& pair) const;
    // A page byte as curses gets it, and an attribute's look, each found once.
    struct Glyph {
        wchar_t shown = L' ';
        bool line_drawing = false;
        bool one_column = true;  // curses gives it one column as it is
        bool known = false;
    };
    struct Look {
        attr_t attributes = A_NORMAL;
        short pair = 0;
        bool hidden = false;
        bool known = false;
    };
    const Glyph& glyph_of(uint8_t character);
    const Look& look_of(uint8_t mode, uint8_t attribute);
    std::array<Glyph, 256> glyphs_{};
    std::array<Look, 256> looks_{};
    uint8_t looks_mode_ = 0;
    void ready_pair(short pair);  // init_pair, once
    std::array<bool, first_pair + pc_colours * pc_background_colours> pairs_ready_{};

    Machine& m_;
    SCREEN* screen_ = nullptr;
    bool curses_active_ = false;
    bool leave_page_ = true;
    bool in_child_ = false;
    bool resize_due_ = false;
    bool have_terminal_modes_ = false;
    termios terminal_modes_{};
    terminal_keys::ByteDecoder decoder_;
    TitleSequences title_;
    bool title_shown_ = false;
    TextForm text_;  // the terminal's character set
    bool sixteen_colours_ = false;
    bool colours_ = false;
    // The page rows the terminal shows: all 25, or a window of 24 that holds the cursor.
    int shown_rows_ = page_rows;
    int top_row_ = 0;
    // What the terminal shows, to draw only what changed.
    bool drawn_valid_ = false;
    std::array<uint16_t, page_rows * page_columns> drawn_{};
    uint8_t drawn_mode_ = 0;
    int drawn_top_ = 0;
    int drawn_cursor_ = cursor_unknown;  // row * columns + column, or cursor_hidden
};

bool TerminalSession::FrontEnd::start(std::string& message) {
    // Ours before curses starts, so curses leaves these signals alone.
    break_signals::install();
    break_signals::attach(&m_);
    TerminalSize size = size_of_terminal(STDOUT_FILENO);
    bool size_known = size.rows > 0 && size.columns > 0;
    if (size_known) {
        message = size_refusal(size);
        if (!message.empty()) return false;
    }
    // The terminal's type is checked before curses sends it anything.
    // With what endwin would send, for a signal that ends qtv before it can
    // (held before newterm, which changes the modes itself).
    message = check_terminal_type(STDOUT_FILENO, {"sgr0", "cnorm", "rmkx", "rmcup"}, &hand_back_);
    if (!message.empty()) return false;
    have_terminal_modes_ = tcgetattr(STDIN_FILENO, &terminal_modes_) == 0;
    // Curses sends the characters in the locale's set, as the terminal takes them.
    text_.set = character_set_of_locale();
    hold_terminal();
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
        release_terminal();
        message = terminal_type_refusal(std::getenv("TERM"), false, false, false);
        return false;
    }
    set_term(screen_);
    curses_active_ = true;
    if (text_.set != CharacterSet::utf8) text_.lines = line_drawing_from_terminfo();
    if (!size_known) {
        message = size_refusal({LINES, COLS});
        if (!message.empty()) {
            leave_page_ = false;  // nothing of the launcher's has been drawn
            finish();
            return false;
        }
    }
    shown_rows_ = std::min(LINES, page_rows);
    break_signals::take_stops(true);
    raw();  // Ctrl+C, Ctrl+\ and Ctrl+Z are the front-end's keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    // Alt as an Escape prefix (xterm's 8-bit meta would make Alt+x a Latin-1 character).
    meta(stdscr, FALSE);
    // A redraw goes out whole even while keys wait: those are the game's.
    typeahead(-1);
    keep_enter_a_newline();
    set_up_colours();
    title_ = title_sequences(title_abilities_from_terminfo(), title_text());
    show_title(true);
    return true;
}

// Curses takes ICRNL away; with it back, and kept as curses' own mode.
void TerminalSession::FrontEnd::keep_enter_a_newline() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    terminal_keys::keep_enter_a_newline(modes);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    def_prog_mode();
}

// The title too, once it is shown.
void TerminalSession::FrontEnd::hold_terminal() {
    held_ = true;
    if (have_terminal_modes_)
        break_signals::hold_terminal(STDIN_FILENO, terminal_modes_, STDOUT_FILENO,
                                     title_shown_ ? hand_back_ + title_.hide : hand_back_);
}

void TerminalSession::FrontEnd::release_terminal() {
    if (have_terminal_modes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal_modes_);
    break_signals::release_terminal();
    held_ = false;
}

void TerminalSession::FrontEnd::set_up_colours() {
    if (!has_colors() || start_color() == ERR) return;
    colours_ = COLORS >= base_colours;
    if (!colours_) return;
    sixteen_colours_ = COLORS >= pc_colours && COLOR_PAIRS > pc_colours * pc_background_colours;
    // Each pair as a cell first needs it, unless the terminal is told of
    // pairs (initp), where they go out at start as they always did.
    if (terminfo_string("initp").empty()) return;
    int foregrounds = sixteen_colours_ ? pc_colours : base_colours;
    for (int f = 0; f < foregrounds; ++f)
        for (int b = 0; b < pc_background_colours; ++b) ready_pair(short(first_pair + f * pc_background_colours + b));
}

void TerminalSession::FrontEnd::ready_pair(short pair) {
    if (pairs_ready_[size_t(pair)]) return;
    pairs_ready_[size_t(pair)] = true;
    int colours = pair - first_pair;
    init_pair(pair, short(colours / pc_background_colours), short(colours % pc_background_colours));
}

attr_t TerminalSession::FrontEnd::attributes_of(const CellStyle& style, short& pair) const {
    attr_t attributes = A_NORMAL;
    if (style.blink) attributes |= A_BLINK;
    if (style.underline) attributes |= A_UNDERLINE;
    int foreground = style.foreground;
    if (!sixteen_colours_ && foreground >= base_colours) {
        attributes |= A_BOLD;
        foreground -= base_colours;
    }
    if (colours_) {
        pair = short(first_pair + foreground * pc_background_colours + style.background);
    } else {
        pair = 0;
        if (style.background != 0) attributes |= A_REVERSE;
    }
    return attributes;
}

const TerminalSession::FrontEnd::Glyph& TerminalSession::FrontEnd::glyph_of(uint8_t character) {
    Glyph& g = glyphs_[character];
    if (g.known) return g;
    CellForm form = cell_form(text_.set, text_.lines, character);
    // A line-drawing letter with A_ALTCHARSET is curses' own form of its alternate characters.
    g.line_drawing = form.kind == CellForm::line_drawing;
    g.shown = wchar_t(g.line_drawing ? form.byte : form.code_point);
    g.one_column = g.line_drawing || (iswprint(wint_t(g.shown)) && wcwidth(g.shown) == 1);
    g.known = true;
    return g;
}

const TerminalSession::FrontEnd::Look& TerminalSession::FrontEnd::look_of(uint8_t mode, uint8_t attribute) {
    if (looks_mode_ != mode) looks_ = {}, looks_mode_ = mode;
    Look& l = looks_[attribute];
    if (l.known) return l;
    CellStyle style = cell_style(mode, attribute);
    l.attributes = attributes_of(style, l.pair);
    if (colours_) ready_pair(l.pair);
    l.hidden = style.hidden;
    l.known = true;
    return l;
}

// Row by row, from the page read at once. Where every character of a row's
// changed span takes one column, the span goes to curses in one call; else
// each changed cell as it is added by itself, which curses may widen.
void TerminalSession::FrontEnd::draw(bool everything) {
    if (!curses_active_ || in_child_) return;
    int row = m_.cursor_row(), column = m_.cursor_column();
    top_row_ = window_top(top_row_, row, shown_rows_);
    if (everything || drawn_top_ != top_row_) drawn_valid_ = false;
    uint8_t mode = m_.video_mode();
    bool redraw = !drawn_valid_ || drawn_mode_ != mode;
    bool changed = redraw;
    uint8_t page[page_rows * page_columns * 2];
    m_.read_page(page, sizeof page);
    for (int shown = 0; shown < shown_rows_; ++shown) {
        int page_row = top_row_ + shown;
        const uint8_t* cells = page + page_row * page_columns * 2;
        uint16_t* drawn = &drawn_[size_t(page_row * page_columns)];
        bool fresh[page_columns];
        int first = page_columns, last = -1;
        for (int c = 0; c < page_columns; ++c) {
            uint16_t cell = uint16_t(cells[2 * c] | cells[2 * c + 1] << 8);
            fresh[c] = redraw || drawn[c] != cell;
            if (!fresh[c]) continue;
            drawn[c] = cell;
            first = std::min(first, c);
            last = c;
        }
        if (last < 0) continue;
        changed = true;
        cchar_t shown_cells[page_columns];
        bool one_column = true;
        for (int c = first; c <= last; ++c) {
            if (c > first && cells[2 * c] == cells[2 * c - 2] && cells[2 * c + 1] == cells[2 * c - 1]) {
                shown_cells[c] = shown_cells[c - 1];
                continue;
            }
            const Look& look = look_of(mode, cells[2 * c + 1]);
            const Glyph& glyph = glyph_of(look.hidden ? uint8_t(' ') : cells[2 * c]);
            one_column = one_column && glyph.one_column;
            wchar_t text[2] = {glyph.shown, 0};
            setcchar(&shown_cells[c], text, look.attributes | (glyph.line_drawing ? A_ALTCHARSET : A_NORMAL), look.pair,
                     nullptr);
        }
        if (one_column) {
            mvwadd_wchnstr(stdscr, shown, first, &shown_cells[first], last - first + 1);
            continue;
        }
        for (int c = first; c <= last; ++c)
            if (fresh[c]) mvwadd_wch(stdscr, shown, c, &shown_cells[c]);
    }
    drawn_valid_ = true;
    drawn_mode_ = mode;
    drawn_top_ = top_row_;

    int shown_row = row - top_row_;
    bool visible = m_.cursor_shown() && row < page_rows && column < page_columns && shown_row >= 0 &&
                   shown_row < LINES && column < COLS;
    int cursor = visible ? row * page_columns + column : cursor_hidden;
    if (cursor != drawn_cursor_) {
        changed = true;
        curs_set(visible ? cursor_normal : cursor_invisible);
        leaveok(stdscr, visible ? FALSE : TRUE);
        drawn_cursor_ = cursor;
    }
    if (!changed) return;
    if (visible) wmove(stdscr, shown_row, column);
    wrefresh(stdscr);
}

void TerminalSession::FrontEnd::take_resize() {
    if (!break_signals::resize_came() && !resize_due_) return;
    resize_due_ = false;
    TerminalSize size = size_of_terminal(STDOUT_FILENO);
    if (size.rows > 0 && size.columns > 0) resize_term(size.rows, size.columns);
    shown_rows_ = std::max(1, std::min(LINES, page_rows));
    clearok(curscr, TRUE);
    drawn_cursor_ = cursor_unknown;
    draw(true);
}

// The title goes out at once: curses sends nothing of its own before a refresh.
// A signal that ends qtv meanwhile puts the terminal's own title back: held
// with it before it is pushed, and without it once it is popped.
void TerminalSession::FrontEnd::show_title(bool shown) {
    if (shown == title_shown_) return;
    const std::string& sequence = shown ? title_.show : title_.hide;
    if (shown) {
        title_shown_ = true;
        if (held_) hold_terminal();
    }
    std::fwrite(sequence.data(), 1, sequence.size(), stdout);
    std::fflush(stdout);
    if (!shown) {
        title_shown_ = false;
        if (held_) hold_terminal();
    }
}

void TerminalSession::FrontEnd::take_stop() {
    if (break_signals::stop_came() && !in_child_) stop_here(false);
}

// Stopped while it owns the terminal: the terminal goes back as it was
// found, and when qtv is continued it is taken again and drawn whole.
void TerminalSession::FrontEnd::stop_here(bool whole_job) {
    endwin();
    show_title(false);
    std::fflush(stdout);
    release_terminal();
    whole_job ? break_signals::stop_job() : break_signals::stop_now();
    hold_terminal();
    reset_prog_mode();
    show_title(true);
    resize_due_ = true;
    take_resize();
}

// False once the run is to end: what was typed after the break does not matter.
bool TerminalSession::FrontEnd::take(const Typed& typed) {
    switch (typed.kind) {
        case Typed::pc_break: m_.request_break(); return false;
        case Typed::stop: stop_here(true); return true;
        case Typed::key: break;
    }
    m_.push_keys(typed.dos.bytes, typed.dos.length);
    return true;
}

// The bytes as typed, not curses' keys, so they mean what they mean with
// the page going to a file (keypad mode is left off for the same reason).
bool TerminalSession::FrontEnd::read_available_keys() {
    std::vector<Typed> typed;
    bool more = terminal_keys::read_typed(STDIN_FILENO, decoder_, typed);
    for (const Typed& t : typed)
        if (!take(t)) break;
    return more;
}

void TerminalSession::FrontEnd::refill_keys(bool wait) {
    if (!curses_active_) {
        m_.end_input();
        return;
    }
    take_keys_from_input(
        m_, wait, [this] { return read_available_keys(); },
        [this] {
            take_stop();
            take_resize();
            draw(false);
        });
    take_resize();
}

// While the game runs the launcher neither draws nor touches the terminal's
// modes, whatever signals come: the game has the terminal in its own modes.
void TerminalSession::FrontEnd::child_hook(bool child_running) {
    if (!curses_active_) return;
    if (child_running) {
        draw(false);
        in_child_ = true;
        endwin();  // the terminal's own modes, cursor shown, colours reset
        show_title(false);
        std::fflush(stdout);
        release_terminal();
        break_signals::set_game_running(true);
        return;
    }
    break_signals::set_game_running(false);
    break_signals::stop_came();  // a stop meant for the game's job is over by now
    in_child_ = false;
    // The game may have drawn anything and changed the size: redraw the whole page.
    resize_due_ = true;
    hold_terminal();
    reset_prog_mode();
    show_title(true);
    take_resize();
}

void TerminalSession::FrontEnd::finish() {
    if (curses_active_) {
        in_child_ = false;
        endwin();
        show_title(false);
        if (leave_page_) {
            ScreenSequences screen = screen_sequences_from_terminfo();
            std::string page = page_left_behind(m_, style_sequences_from_terminfo(), screen, text_, LINES);
            std::fwrite(page.data(), 1, page.size(), stdout);
        }
        std::fflush(stdout);
        delscreen(screen_);
        screen_ = nullptr;
        curses_active_ = false;
    }
    release_terminal();
    have_terminal_modes_ = false;
    // A stop that came while the launcher was busy: the terminal is back, so it can stop now.
    if (break_signals::stop_came()) break_signals::stop_now();
    break_signals::take_stops(false);
}

TerminalSession::TerminalSession(Machine& m) : front_end_(std::make_unique<FrontEnd>(m)) {}
TerminalSession::~TerminalSession() = default;
bool TerminalSession::start(std::string& message) { return front_end_->start(message); }
void TerminalSession::refill_keys(bool wait) { front_end_->refill_keys(wait); }
void TerminalSession::child_hook(bool child_running) { front_end_->child_hook(child_running); }
void TerminalSession::finish() { front_end_->finish(); }

}  // namespace terminal_display

int run_in_terminal(Machine& m, virtual_pc::HostHooks hooks) {
    terminal_display::TerminalSession front_end(m);
    std::string message;
    if (!front_end.start(message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    int code;
    try {
        hooks.refill_keys = [&front_end](bool wait) { front_end.refill_keys(wait); };
        hooks.child_hook = [&front_end](bool child_running) { front_end.child_hook(child_running); };
        code = run_launcher(m, hooks);
    } catch (...) {
        front_end.finish();
        throw;
    }
    front_end.finish();
    return code;
}
