// Pictures encoded as PNG by libpng.
#include "screen/png_picture.h"

#include <png.h>

namespace screen_file {

bool png_bytes(const Picture& picture, std::vector<uint8_t>& bytes, std::string& message) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture_width;
    image.height = picture_height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = vga_palette.size();
    static_assert(sizeof(Rgb) == 3, "the palette is packed RGB, as libpng takes it");
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), picture_width, vga_palette.data())) {
        message = std::string("libpng: ") + image.message;
        return false;
    }
    bytes.resize(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), picture_width,
                                   vga_palette.data())) {
        message = std::string("libpng: ") + image.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

bool write_png(const std::string& path, const Picture& picture, Replace replace, std::string& message, int directory) {
    std::vector<uint8_t> bytes;
    if (!png_bytes(picture, bytes, message)) {
        message = "cannot write " + path + ": " + message;
        return false;
    }
    return write_whole_file(path, bytes, replace, message, directory);
}

}  // namespace screen_file
