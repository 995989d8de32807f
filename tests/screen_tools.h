// Running qtv and qtv-screen from a shell, and reading the pictures they write.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace screen_tools {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string qtv_screen = std::string(QTV_BINARY_DIR) + "/host/qtv-screen";

struct Result {
    int exit_code = -1;
    std::string output;  // standard output, then standard error
    std::string errors;
};

// A shell command in the current directory, without the developer's own QTV_* settings or COMSPEC.
inline Result shell(const std::string& command) {
    Result r;
    const std::string clean = "unset QTV_MODEL QTV_MEMORY_KB QTV_NUMLOCK QTV_DISPLAY QTV_SCREENSHOT COMSPEC; ";
    FILE* p = popen((clean + "{ " + command + "; } 2>.stderr").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.output.append(buffer.data(), n);
    int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = std::fopen(".stderr", "rb")) {
        while ((n = fread(buffer.data(), 1, buffer.size(), e)) > 0) r.errors.append(buffer.data(), n);
        std::fclose(e);
        std::remove(".stderr");
    }
    return r;
}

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
