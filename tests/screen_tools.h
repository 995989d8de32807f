// Running qtv and qtv-screen from a shell, and reading the pictures they write.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "shell_command.h"

namespace screen_tools {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string qtv_screen = std::string(QTV_BINARY_DIR) + "/host/qtv-screen";

using Result = ShellResult;

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A PNG read back through libpng, as RGB whatever its own format.
struct Png {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool read(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        width = image.width;
        height = image.height;
        return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    Rgb at(unsigned x, unsigned y) const {
        size_t i = (size_t(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

}  // namespace screen_tools
