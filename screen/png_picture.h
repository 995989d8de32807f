// Pictures as PNG files through libpng: 4-bit indexed colour with the VGA palette.
#pragma once
#include <string>
#include <vector>

#include "screen/vga_picture.h"
#include "screen/whole_file.h"

namespace screen_file {

bool png_bytes(const Picture& picture, std::vector<uint8_t>& bytes, std::string& message);
bool write_png(const std::string& path, const Picture& picture, Replace replace, std::string& message,
               int directory = -1);

}  // namespace screen_file
