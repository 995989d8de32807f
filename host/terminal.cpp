// The terminal front-end of the virtual PC, through ncursesw and terminfo.
#include "host/terminal.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/cell_style.h"
#include "host/key_translation.h"
#include "host/terminal_page.h"
#include "host/terminal_signals.h"

using virtual_pc::Machine;

namespace terminal_display {

std::string size_refusal(TerminalSize size) {
    if (size.rows >= page_rows && size.columns >= page_columns) return {};
    return "qtv: the terminal is " + std::to_string(size.columns) + " columns by " + std::to_string(size.rows) +
           " lines; the PC's text page needs at least " + std::to_string(page_columns) + " by " +
           std::to_string(page_rows) + ". Enlarge the window and start qtv again.";
}

}  // namespace terminal_display

namespace {

using namespace terminal_display;

// Long enough for an escape sequence to arrive whole, short enough that Esc feels immediate.
constexpr int escape_delay_ms = 50;
constexpr wchar_t escape_character = 0x1B;
constexpr int no_timeout = -1;
constexpr int cursor_invisible = 0, cursor_normal = 1;
constexpr int base_colours = 8;
constexpr short first_pair = 1;
constexpr int cursor_hidden = -1, cursor_unknown = -2;

TerminalSize size_of_terminal(int fd) {
    winsize w{};
    if (ioctl(fd, TIOCGWINSZ, &w) != 0) return {};
    return {w.ws_row, w.ws_col};
}

// The glyphs are UTF-8; curses needs a UTF-8 character type to send them.
void use_utf8_characters() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0) return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

namespace terminal_display {

class TerminalSession::FrontEnd {
public:
    explicit FrontEnd(Machine& m) : m_(m) {}
    ~FrontEnd() { finish(); }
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
    void read_available_keys();
    void push(const terminal_keys::DosKey& key);
    attr_t attributes_of(const CellStyle& style, short& pair) const;

    Machine& m_;
    SCREEN* screen_ = nullptr;
    bool curses_active_ = false;
    bool leave_page_ = true;
    bool in_child_ = false;
    bool have_terminal_modes_ = false;
    termios terminal_modes_{};
    terminal_signals::SessionSignals signals_;
    bool sixteen_colours_ = false;
    bool colours_ = false;
    // What the terminal shows, to draw only what changed.
    bool drawn_valid_ = false;
    std::array<uint16_t, page_rows * page_columns> drawn_{};
    uint8_t drawn_mode_ = 0;
    int drawn_cursor_ = cursor_unknown;  // row * columns + column, or cursor_hidden
};

bool TerminalSession::FrontEnd::start(std::string& message) {
    TerminalSize size = size_of_terminal(STDOUT_FILENO);
    bool size_known = size.rows > 0 && size.columns > 0;
    if (size_known) {
        message = size_refusal(size);
        if (!message.empty()) return false;
    }
    have_terminal_modes_ = tcgetattr(STDIN_FILENO, &terminal_modes_) == 0;
    use_utf8_characters();
    // Ours before curses starts, so curses leaves these signals alone.
    signals_.install(m_);
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
        const char* type = std::getenv("TERM");
        message = std::string("qtv: cannot drive the terminal type '") + (type ? type : "") +
                  "'; set TERM to the terminal's type.";
        signals_.restore();
        return false;
    }
    set_term(screen_);
    curses_active_ = true;
    if (!size_known) {
        message = size_refusal({LINES, COLS});
        if (!message.empty()) {
            leave_page_ = false;  // nothing of the launcher's has been drawn
            finish();
            return false;
        }
    }
    raw();  // Ctrl+C and Ctrl+Z are keys for the launcher
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Alt as an Escape prefix (xterm's 8-bit meta would make Alt+x a Latin-1 character).
    meta(stdscr, FALSE);
    nodelay(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
    set_up_colours();
    return true;
}

void TerminalSession::FrontEnd::set_up_colours() {
    if (!has_colors() || start_color() == ERR) return;
    colours_ = COLORS >= base_colours;
    if (!colours_) return;
    sixteen_colours_ = COLORS >= pc_colours && COLOR_PAIRS > pc_colours * pc_background_colours;
    int foregrounds = sixteen_colours_ ? pc_colours : base_colours;
    for (int f = 0; f < foregrounds; ++f)
        for (int b = 0; b < pc_background_colours; ++b)
            init_pair(short(first_pair + f * pc_background_colours + b), short(f), short(b));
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

void TerminalSession::FrontEnd::draw(bool everything) {
    if (!curses_active_ || in_child_) return;
    if (everything) drawn_valid_ = false;
    bool changed = !drawn_valid_ || drawn_mode_ != m_.video.mode;
    uint8_t mode = m_.video.mode;
    for (int row = 0; row < page_rows; ++row)
        for (int column = 0; column < page_columns; ++column) {
            uint8_t character = m_.cell_character(row, column);
            uint8_t attribute = m_.cell_attribute(row, column);
            uint16_t cell = uint16_t(character | attribute << 8);
            uint16_t& last = drawn_[row * page_columns + column];
            if (drawn_valid_ && drawn_mode_ == mode && last == cell) continue;
            last = cell;
            changed = true;
            CellStyle style = cell_style(mode, attribute);
            short pair = 0;
            attr_t attributes = attributes_of(style, pair);
            wchar_t glyph[2] = {style.hidden ? L' ' : wchar_t(cp437_code_point(character)), 0};
            cchar_t c;
            setcchar(&c, glyph, attributes, pair, nullptr);
            mvwadd_wch(stdscr, row, column, &c);
        }
    drawn_valid_ = true;
    drawn_mode_ = mode;

    int row = m_.video.cursor_row[0], column = m_.video.cursor_column[0];
    bool visible = cursor_shape_visible(m_.video.cursor_start, m_.video.cursor_end) && row < page_rows &&
                   column < page_columns && row < LINES && column < COLS;
    int cursor = visible ? row * page_columns + column : cursor_hidden;
    if (cursor != drawn_cursor_) {
        changed = true;
        curs_set(visible ? cursor_normal : cursor_invisible);
        leaveok(stdscr, visible ? FALSE : TRUE);
        drawn_cursor_ = cursor;
    }
    if (!changed) return;
    if (visible) wmove(stdscr, row, column);
    wrefresh(stdscr);
}

void TerminalSession::FrontEnd::take_resize() {
    if (!signals_.take_resize()) return;
    TerminalSize size = size_of_terminal(STDOUT_FILENO);
    if (size.rows > 0 && size.columns > 0) resize_term(size.rows, size.columns);
    clearok(curscr, TRUE);
    drawn_cursor_ = cursor_unknown;
    draw(true);
}

void TerminalSession::FrontEnd::push(const terminal_keys::DosKey& key) {
    m_.keys.insert(m_.keys.end(), key.bytes, key.bytes + key.length);
}

void TerminalSession::FrontEnd::read_available_keys() {
    for (;;) {
        wint_t c = 0;
        int kind = wget_wch(stdscr, &c);
        if (kind == ERR) return;
        if (kind == KEY_CODE_YES) {
            if (c == KEY_RESIZE) signals_.request_resize();
            else push(terminal_keys::translate_key_code(int(c)));
            continue;
        }
        if (wchar_t(c) != escape_character) {
            push(terminal_keys::translate_character(char32_t(c), false));
            continue;
        }
        // Curses has waited out the escape delay: what follows at once came with Alt.
        wint_t next = 0;
        int next_kind = wget_wch(stdscr, &next);
        if (next_kind == OK) {
            push(terminal_keys::translate_character(char32_t(next), true));
        } else {
            push(terminal_keys::translate_character(char32_t(escape_character), false));
            if (next_kind == KEY_CODE_YES && next != KEY_RESIZE)
                push(terminal_keys::translate_key_code(int(next)));
        }
    }
}

void TerminalSession::FrontEnd::refill_keys(bool wait) {
    if (!curses_active_) {
        m_.input_ended = true;
        return;
    }
    take_resize();
    draw(false);
    read_available_keys();
    while (wait && m_.keys.empty() && !m_.break_requested && !m_.input_ended) {
        take_resize();
        draw(false);
        int wake = signals_.wake_fd();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
        int ready = poll(fds, wake >= 0 ? 2 : 1, no_timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            m_.input_ended = true;
            break;
        }
        if (fds[1].revents & POLLIN) signals_.drain_wakes();
        if (fds[0].revents & POLLIN) read_available_keys();
        // A hung-up terminal gives no more keys: the end of input, a break.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) m_.input_ended = true;
    }
    take_resize();
}

void TerminalSession::FrontEnd::child_hook(bool child_running) {
    if (!curses_active_) return;
    if (child_running) {
        draw(false);
        in_child_ = true;
        endwin();  // the terminal's own modes, cursor shown, colours reset
        signals_.set_child_running(true);
        return;
    }
    signals_.set_child_running(false);
    in_child_ = false;
    // The game may have drawn anything and changed the size: redraw the whole page.
    signals_.request_resize();
    reset_prog_mode();
    take_resize();
}

void TerminalSession::FrontEnd::finish() {
    if (curses_active_) {
        in_child_ = false;
        bool alternate_screen = [] {
            const char* enter = tigetstr("smcup");
            return enter && enter != reinterpret_cast<const char*>(-1) && *enter;
        }();
        if (!alternate_screen && leave_page_) draw(false);  // the page stays where it was drawn
        endwin();
        std::string page = !leave_page_      ? ""
                           : alternate_screen ? styled_page(m_, style_sequences_from_terminfo())
                                              : "\n";
        std::fwrite(page.data(), 1, page.size(), stdout);
        std::fflush(stdout);
        delscreen(screen_);
        screen_ = nullptr;
        curses_active_ = false;
    }
    if (have_terminal_modes_) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal_modes_);
        have_terminal_modes_ = false;
    }
    signals_.restore();
}

TerminalSession::TerminalSession(Machine& m) : front_end_(std::make_unique<FrontEnd>(m)) {}
TerminalSession::~TerminalSession() = default;
bool TerminalSession::start(std::string& message) { return front_end_->start(message); }
void TerminalSession::refill_keys(bool wait) { front_end_->refill_keys(wait); }
void TerminalSession::child_hook(bool child_running) { front_end_->child_hook(child_running); }
void TerminalSession::finish() { front_end_->finish(); }

}  // namespace terminal_display

int run_in_terminal(Machine& m) {
    terminal_display::TerminalSession front_end(m);
    std::string message;
    if (!front_end.start(message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    m.refill_keys = [&front_end](bool wait) { front_end.refill_keys(wait); };
    m.child_hook = [&front_end](bool child_running) { front_end.child_hook(child_running); };
    int code;
    try {
        code = virtual_pc::run_launcher(m);
    } catch (...) {
        m.refill_keys = nullptr;
        m.child_hook = nullptr;
        front_end.finish();
        throw;
    }
    m.refill_keys = nullptr;
    m.child_hook = nullptr;
    front_end.finish();
    return code;
}
