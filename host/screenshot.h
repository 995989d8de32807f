// QTV_SCREENSHOT=FILE.png: the last page as a VGA picture when qtv ends.
#pragma once
#include <fcntl.h>
#include <optional>
#include <string>

#include "platform/virtual/machine.h"
#include "posix/descriptor.h"
#include "screen/console_font.h"
#include "screen/whole_file.h"

struct Screenshot {
    std::string path;
    Descriptor directory;  // path's directory, held open from its check to the write
    screen_file::Replace replace = screen_file::Replace::never;
    screen_file::VgaFont font;
};

// Reads QTV_SCREENSHOT before the run, so a bad value stops qtv before any
// file is touched: false with a message. No picture may take the place of a
// file in the game directory, game_directory (held open): there only a new
// file is written. Elsewhere an existing regular file is replaced, never
// through a link. A relative name is taken from the current directory.
bool screenshot_from_environment(std::optional<Screenshot>& screenshot, std::string& message,
                                 int game_directory = AT_FDCWD);

// The machine's visible page as the adapter shows it, in mode 7 with the
// monochrome attributes.
bool write_screenshot(const Screenshot& screenshot, const virtual_pc::Machine& m, std::string& message);
