// qtv-screen: makes, draws and checks closing-screen files (memory images of
// the colour text page).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal_page.h"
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
    std::fprintf(stderr,
                 "usage: qtv-screen make IN.txt OUT.SCR [--attr XX] [--ansi]\n"
                 "       qtv-screen png FILE OUT.png\n"
                 "       qtv-screen show FILE\n"
                 "       qtv-screen check FILE\n"
                 "FILE is a closing-screen file, or - for the text qtv prints: its last 25 lines.\n");
    return exit_usage;
}

int refuse(const std::string& what) {
    std::fprintf(stderr, "qtv-screen: %s\n", what.c_str());
    return exit_refused;
}

bool read_input(const std::string& name, std::string& bytes) {
    if (name == standard_input) {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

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
    std::string bytes;
    if (!read_input(name, bytes)) {
        code = refuse("cannot read " + name);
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
    std::string text;
    if (!read_input(args[0], text)) return refuse("cannot read " + args[0]);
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
    for (unsigned at = 0; at < page_bytes; ++at) m->write(colour_text_segment, uint16_t(at), verdict.page.bytes[at]);
    m->video.cursor_row[0] = page_rows - 1;  // every row is kept
    terminal_display::StyleSequences sequences;
    int error = 0;
    if (setupterm(nullptr, 1, &error) == OK) sequences = terminal_display::style_sequences_from_terminfo();
    std::string out = terminal_display::styled_page(*m, sequences);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int check_screen(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    ScreenVerdict verdict;
    int code = 0;
    if (!load_page(args[0], verdict, code)) return code;
    std::printf("%s: %s\n", args[0].c_str(), verdict.summary.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "make") return make_screen(args);
    if (command == "png") return png_screen(args);
    if (command == "show") return show_screen(args);
    if (command == "check") return check_screen(args);
    return usage();
}
