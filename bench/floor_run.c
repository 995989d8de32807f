/* The floor of a whole piped run: what any launcher must do for it and no
   more. Reads the state, marks it, reads the key, runs COMSPEC and waits,
   unmarks the state, and writes the closing screen's 25 lines. */
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include "bench/floor_state.h"

enum { rows = 25, columns = 80, header_bytes = 7 };

/* The cells as text, rows without their trailing blanks. The bench's
   screen is plain ASCII; anything else stands as '?'. */
static int screen_text(const unsigned char* cells, int cell_count, char* out) {
    int length = 0;
    for (int row = 0; row < rows; ++row) {
        int kept = length;
        for (int column = 0; column < columns; ++column) {
            int cell = row * columns + column;
            unsigned char c = cell < cell_count ? cells[cell * 2] : ' ';
            out[length++] = c == 0 ? ' ' : c < 0x80 ? (char)c : '?';
            if (c != ' ' && c != 0) kept = length;
        }
        length = kept;
        out[length++] = '\n';
    }
    return length;
}

int main(void) {
    char state[floor_state_bytes];
    int length = floor_read_state(state);
    if (length < 0 || floor_rewrite_state(state, length, '1') != 0) return 1;
    char key;
    if (read(STDIN_FILENO, &key, 1) != 1) return 1;

    const char* comspec = getenv("COMSPEC");
    if (!comspec) return 1;
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        execl(comspec, comspec, (char*)NULL);
        _exit(127);
    }
    int status;
    if (waitpid(child, &status, 0) != child) return 1;
    if (floor_rewrite_state(state, length, '0') != 0) return 1;

    unsigned char image[header_bytes + rows * columns * 2];
    int fd = open("QTV.SCR", O_RDONLY);
    if (fd < 0) return 1;
    ssize_t n = read(fd, image, sizeof image);
    close(fd);
    if (n < header_bytes) return 1;
    char text[rows * (columns + 1)];
    int text_length = screen_text(image + header_bytes, (int)(n - header_bytes) / 2, text);
    return write(STDOUT_FILENO, text, (size_t)text_length) == text_length ? 0 : 1;
}
