/* What the terminal library alone takes for a title screen, measured beside
   the floor: the same first rewrite as floor_title, then curses started as
   the launcher starts it and the title's text (argv[1], its 25 lines as the
   launcher leaves them in a pipe) drawn in one colour pair, every cell, and
   refreshed once. Then a key ends it. Not a floor of the launcher's but the
   least its terminal library takes: fewer colour changes than the title. */
#include <locale.h>
#include <ncursesw/curses.h>
#include <string.h>
#include <unistd.h>

#include "bench/floor_state.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    char state[floor_state_bytes];
    int length = floor_read_state(state);
    if (length < 0 || floor_rewrite_state(state, length, '1') != 0) return 1;
    setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(NULL, stdout, stdin);
    if (!screen) return 1;
    set_term(screen);
    raw();
    noecho();
    nonl();
    if (has_colors() && start_color() == OK && init_pair(1, COLOR_WHITE, COLOR_BLACK) == OK)
        wattr_set(stdscr, A_NORMAL, 1, NULL);
    curs_set(0);
    const char* line = argv[1];
    for (int row = 0; row < LINES; ++row) {
        const char* end = strchr(line, '\n');
        int bytes = end ? (int)(end - line) : (int)strlen(line);
        wmove(stdscr, row, 0);
        waddnstr(stdscr, line, bytes);
        for (int column = getcurx(stdscr); column < COLS && getcury(stdscr) == row; ++column) waddch(stdscr, ' ');
        line += bytes + (end != NULL);
    }
    wrefresh(stdscr);
    char key;
    int failed = read(STDIN_FILENO, &key, 1) != 1;
    endwin();
    return failed;
}
