/* The least a launcher can do with its launch-state file: read it, and
   rewrite it durably with another flag (a new file flushed, renamed over
   the old one, the directory flushed). */
#pragma once
#include <stddef.h>

enum { floor_state_bytes = 128 };

/* The file's bytes, at most floor_state_bytes; -1 when it cannot be read. */
int floor_read_state(char* bytes);
/* The state with its second line replaced by the flag, padded to a block
   with 1Ah, written durably; 0 on success. */
int floor_rewrite_state(const char* bytes, int length, char flag);
