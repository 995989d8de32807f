// qtv-screen: makes, draws and checks closing-screen files (memory images of
// the colour text page).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "host/escaped_text.h"
#include "host/screen_usage.h"
#include "host/terminal.h"
#include "host/terminal_page.h"
#include "host/usage.h"
#include "platform/pc_addresses.h"
#include "platform/virtual/machine.h"
#include "screen/console_font.h"
#include "screen/launcher_verdict.h"
#include "screen/png_picture.h"
#include "screen/screen_text.h"
#include "screen/vga_picture.h"

// Last: terminfo's names are macros.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

using namespace screen_file;

namespace {

constexpr int exit_refused = 1, exit_usage = 2;
const std::string standard_input = "-";

int usage() {
    std::fputs(manual::synopsis_text(qtv_screen_manual()).c_str(), stderr);
    return exit_usage;
}

// One line, which may hold a name from outside or a character of the input.
int refuse(const std::string& what) {
    std::fprintf(stderr, "qtv-screen: %s\n", escaped(what).c_str());
    return exit_refused;
}

// Far more than 25 lines of 80 characters, each in 3 bytes of UTF-8 after a
// colour sequence of its own; a file, pipe or device that gives more is no page.
constexpr size_t largest_text = 1 << 20;

// The whole input, of at most limit bytes; false with why it cannot be read.
bool read_input(const std::string& name, size_t limit, const char* holds, std::string& bytes, std::string& why) {
    int fd = name == standard_input ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(buffer, size_t(n));
        if (bytes.size() > limit) break;
    }
    why = n < 0 ? std::strerror(errno) : "";
    if (bytes.size() > limit) {
        why = "more than " + std::to_string(limit) + " bytes, more than " + holds + " can hold";
        n = -1;
    }
    if (fd != STDIN_FILENO) close(fd);
    return n == 0;
}

std::string cannot_read(const std::string& name, const std::string& why) { return "cannot read " + name + ": " + why; }

std::string where(const std::string& name, const TextProblem& problem) {
    return name + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " + problem.what;
}

// qtv prints its page last; what the game wrote to the same output comes before it.
std::string last_lines(const std::string& text, int count, int& skipped) {
    size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') --start;
    for (int found = 0; start > 0; --start)
        if (text[start - 1] == '\n' && ++found == count) break;
    skipped = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(start), '\n'));
    return text.substr(start);
}

// The page a FILE argument stands for, and what the launcher makes of it;
// false with the refusal already reported.
bool load_page(const std::string& name, ScreenVerdict& verdict, int& code) {
    std::string bytes, why;
    bool text = name == standard_input;
    if (!read_input(name, text ? largest_text : largest_screen_file, text ? "a page of text" : "a closing-screen file",
                    bytes, why)) {
        code = refuse(cannot_read(name, why));
        return false;
    }
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    if (name == standard_input) {
        ScreenPage page;
        TextProblem problem;
        int skipped = 0;
        std::string last_page = last_lines(bytes, page_rows, skipped);
        if (!page_from_text(last_page, TextOptions{}, page, problem)) {
            problem.line += skipped;
            code = refuse(where(name, problem));
            return false;
        }
        file = screen_file_bytes(page);
    }
    std::string message;
    if (!judge_screen_file(file, verdict, message)) {
        code = refuse(message);
        return false;
    }
    if (!verdict.accepted) {
        code = refuse(name + ": " + verdict.summary);
        return false;
    }
    return true;
}

int make_screen(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    TextOptions options;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--ansi") {
            options.ansi = true;
        } else if (args[i] == "--attr" && i + 1 < args.size()) {
            if (!parse_attribute(args[++i], options.attribute))
                return refuse("--attr " + args[i] + ": an attribute is two hex digits, such as 1F");
        } else {
            return usage();
        }
    }
    std::string text, why;
    if (!read_input(args[0], largest_text, "a page of text", text, why)) return refuse(cannot_read(args[0], why));
    ScreenPage page;
    TextProblem problem;
    if (!page_from_text(text, options, page, problem)) return refuse(where(args[0], problem));
    std::string message;
    if (!write_whole_file(args[1], screen_file_bytes(page), Replace::allowed, message)) return refuse(message);
    return 0;
}

int png_screen(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    VgaFont font;
    std::string message;
    if (!load_vga_font(font, message)) return refuse(message);
    ScreenVerdict verdict;
    int code = 0;
    if (!load_page(args[0], verdict, code)) return code;
    if (!write_png(args[1], render_colour_page(verdict.page, font), Replace::allowed, message)) return refuse(message);
    return 0;
}

int show_screen(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    ScreenVerdict verdict;
    int code = 0;
    if (!load_page(args[0], verdict, code)) return code;
    auto m = std::make_unique<virtual_pc::Machine>();
    m->load_page(verdict.page.bytes.data(), page_bytes);
    terminal_display::StyleSequences sequences;
    terminal_display::ScreenSequences screen;
    terminal_display::LineDrawing line_drawing;
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
        sequences = terminal_display::style_sequences_from_terminfo();
        screen = terminal_display::screen_sequences_from_terminfo();
        line_drawing = terminal_display::line_drawing_from_terminfo();
    }
    winsize size{};
    std::string out;
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
        // Left as qtv leaves its last page, so nothing wraps and nothing is lost.
        if (size.ws_row < terminal_display::smallest_rows || size.ws_col < terminal_display::page_columns)
            return refuse("the terminal is " + std::to_string(size.ws_col) + " columns by " +
                          std::to_string(size.ws_row) + " lines; show needs " +
                          std::to_string(terminal_display::page_columns) + " by " +
                          std::to_string(terminal_display::smallest_rows) + " or more");
        m->place_cursor(verdict.cursor_row, 0);
        terminal_display::TextForm text{terminal_display::character_set_of_locale(), line_drawing};
        out = terminal_display::page_left_behind(*m, sequences, screen, text, size.ws_row);
    } else {
        m->place_cursor(page_rows - 1, 0);  // every row is kept
        out = terminal_display::styled_page(*m, sequences);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int check_screen(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    ScreenVerdict verdict;
    int code = 0;
    if (!load_page(args[0], verdict, code)) return code;
    std::printf("%s: %s\n", escaped(args[0]).c_str(), verdict.summary.c_str());
    return 0;
}

int run(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "-h" || command == "--help") {
        std::fputs(manual::help_text(qtv_screen_manual()).c_str(), stdout);
        return 0;
    }
    if (command == "-V" || command == "--version") {
        std::fputs(version::version_text("qtv-screen").c_str(), stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "make") return make_screen(args);
    if (command == "png") return png_screen(args);
    if (command == "show") return show_screen(args);
    if (command == "check") return check_screen(args);
    return usage();
}

}  // namespace

// Nothing ends qtv-screen by surprise: memory that runs out is a refusal like any other.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("qtv-screen: out of memory\n", stderr);  // nothing more to allocate for it
        return exit_refused;
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
}
