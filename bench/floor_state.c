#include "bench/floor_state.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char state_name[] = "QTV.DAT";
static const char new_name[] = "QTV.$$$";
static const char end_of_file = 0x1A;

int floor_read_state(char* bytes) {
    int fd = open(state_name, O_RDONLY);
    if (fd < 0) return -1;
    ssize_t n = read(fd, bytes, floor_state_bytes);
    close(fd);
    return n < 0 ? -1 : (int)n;
}

int floor_rewrite_state(const char* bytes, int length, char flag) {
    char block[floor_state_bytes];
    const char* end = memchr(bytes, end_of_file, (size_t)length);
    if (end) length = (int)(end - bytes);
    const char* first = memchr(bytes, '\n', (size_t)length);
    const char* second = first ? memchr(first + 1, '\n', (size_t)(bytes + length - first - 1)) : NULL;
    if (!second) return -1;
    int at = (int)(first + 1 - bytes);
    memcpy(block, bytes, (size_t)at);
    int rest = (int)(bytes + length - second - 1);
    if (at + 5 + rest > floor_state_bytes) return -1;
    memcpy(block + at, (char[]){' ', flag, ' ', '\r', '\n'}, 5);
    memcpy(block + at + 5, second + 1, (size_t)rest);
    memset(block + at + 5 + rest, end_of_file, (size_t)(floor_state_bytes - at - 5 - rest));

    int fd = open(new_name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return -1;
    int failed = write(fd, block, sizeof block) != (ssize_t)sizeof block || fsync(fd) != 0;
    failed |= close(fd) != 0;
    if (failed || rename(new_name, state_name) != 0) return -1;
    int directory = open(".", O_RDONLY | O_DIRECTORY);
    if (directory < 0) return -1;
    failed = fsync(directory) != 0;
    close(directory);
    return failed ? -1 : 0;
}
