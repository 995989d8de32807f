// What the launcher does with a closing-screen file: its own closing step is
// run on a virtual PC over a copy of the file, so the verdict is the
// launcher's, not a second reading of the format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/image_load.h"
#include "screen/screen_page.h"

namespace screen_file {

struct ScreenVerdict {
    bool accepted = false;
    uint8_t error_code = 0;  // the launcher's file error when refused
    std::string summary;     // the painted cells, or what is wrong and what the launcher does
    ScreenPage page;         // a blank page (spaces in 07h) with the image painted as the launcher paints it
    int cursor_row = 0;      // where the launcher leaves the cursor
};

// The longest closing-screen file the launcher could read: the header and
// the most its length word can give. What lies beyond is never read.
constexpr size_t largest_screen_file = sizeof(ImageHeader) + UINT16_MAX;

// False with a message only when the virtual PC cannot be set up (no temporary directory).
bool judge_screen_file(const std::vector<uint8_t>& bytes, ScreenVerdict& verdict, std::string& message);

// The 7-byte header and the cells of a full page at offset 0.
std::vector<uint8_t> screen_file_bytes(const ScreenPage& page);

}  // namespace screen_file
