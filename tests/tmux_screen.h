// tmux as the tests' terminal emulator, its panes read back as cells with colours.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal_pty.h"

namespace tmux_screen {

constexpr int wait_ms = 10000;
constexpr int poll_interval_ms = 20;
constexpr int default_colour = -1;

struct Cell {
    std::string glyph;
    int foreground = default_colour;
    int background = default_colour;
};
using Grid = std::vector<std::vector<Cell>>;

inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// The SGR colour parameters that tmux writes in a captured pane.
inline void apply_sgr(const std::string& parameters, Cell& pen) {
    std::vector<int> p;
    size_t at = 0;
    while (at <= parameters.size()) {
        size_t end = parameters.find_first_of(";:", at);
        if (end == std::string::npos) end = parameters.size();
        p.push_back(end > at ? std::stoi(parameters.substr(at, end - at)) : 0);
        at = end + 1;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) pen.foreground = pen.background = default_colour;
        else if (v >= 30 && v <= 37) pen.foreground = v - 30;
        else if (v >= 90 && v <= 97) pen.foreground = v - 90 + 8;
        else if (v == 39) pen.foreground = default_colour;
        else if (v >= 40 && v <= 47) pen.background = v - 40;
        else if (v >= 100 && v <= 107) pen.background = v - 100 + 8;
        else if (v == 49) pen.background = default_colour;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.foreground : pen.background) = p[i + 2];
            i += 2;
        }
    }
}

// A captured pane (capture-pane -e -p) as rows of cells; the pen carries over lines.
inline Grid parse_capture(const std::string& text) {
    Grid grid(1);
    Cell pen;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
            if (end == std::string::npos) break;
            if (text[end] == 'm') apply_sgr(text.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else if (c == '\n') {
            grid.emplace_back();
            ++i;
        } else {
            size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            Cell cell = pen;
            cell.glyph = text.substr(i, length);
            grid.back().push_back(cell);
            i += length;
        }
    }
    return grid;
}

inline std::string row_text(const Grid& g, size_t row) {
    std::string s;
    if (row < g.size())
        for (const Cell& c : g[row]) s += c.glyph;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class Tmux {
public:
    explicit Tmux(const std::string& socket) : base_("tmux -L '" + socket + "' -f /dev/null ") {}
    ~Tmux() { run(base_ + "kill-server 2>/dev/null"); }
    std::string operator()(const std::string& arguments) const { return run(base_ + arguments + " 2>&1"); }
    Grid capture() const { return parse_capture((*this)("capture-pane -p -e -N")); }
    // Captures until a row holds the text, or the time is up.
    Grid capture_until(const std::string& text) const {
        auto deadline = pty_run::Clock::now() + std::chrono::milliseconds(wait_ms);
        for (;;) {
            std::string plain = (*this)("capture-pane -p");
            if (plain.find(text) != std::string::npos || pty_run::Clock::now() > deadline) return capture();
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_interval_ms));
        }
    }

private:
    std::string base_;
};

}  // namespace tmux_screen
