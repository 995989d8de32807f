/* The floor of the title screen in a terminal: the state read and marked,
   the terminal put in raw mode, the title's bytes (argv[1], as the launcher
   sent them) in one write. Then a key ends it. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "bench/floor_state.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    char state[floor_state_bytes];
    int length = floor_read_state(state);
    if (length < 0 || floor_rewrite_state(state, length, '1') != 0) return 1;
    struct termios saved, raw;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return 1;
    size_t size = strlen(argv[1]);
    int failed = write(STDOUT_FILENO, argv[1], size) != (ssize_t)size;
    char key;
    failed |= read(STDIN_FILENO, &key, 1) != 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return failed;
}
