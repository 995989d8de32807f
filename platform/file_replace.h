// Replacing one file by another: no DOS service, but a composite of them on
// DOS and one rename on a system that has an atomic one.
#pragma once
#include <stdint.h>
#include "platform/dos_files.h"

// Puts `from` in place of `to` and closes `held`, the caller's handle on
// `to` (0: none), whatever the outcome. Where the system has an atomic
// rename, `held` keeps other writers out until the rename is done and on the
// disk; else `held` is closed first (an open file must not be deleted), then
// `to` deleted (AH=41h; already missing is fine) and `from` renamed (AH=56h).
// On success `from` is gone and `to` holds its bytes. On failure `from` is
// still there, and `to` is either as it was or, on DOS, already deleted:
// the core then keeps `from`, so the contents are never lost.
DosResult replace_file(const char* from, const char* to, uint16_t held);
