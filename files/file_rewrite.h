// A file's whole contents replaced, never left empty or mixed.
#pragma once
#include <stdint.h>

// Rewrites file `number` (its slot open in mode `held`, or closed: the file
// is then opened anew) with the `length` bytes at `contents`, which need
// room for `length` bytes more behind them. A failure is recorded for the
// file, as by any file operation; the caller runs check_error.
void rewrite_file(uint16_t number, const char* dos_name, const char* temporary_dos_name, uint8_t* contents,
                  uint16_t length);
