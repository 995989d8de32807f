// QTV_SCREENSHOT read and checked, and the last page written as a picture.
#include "host/screenshot.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "host/cell_style.h"
#include "host/setting_names.h"
#include "platform/pc_addresses.h"
#include "screen/png_picture.h"
#include "screen/vga_picture.h"

namespace {

bool ends_in_png(const std::string& name) {
    const std::string extension = ".png";
    if (name.size() <= extension.size()) return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - extension.size() + i])) != extension[i])
            return false;
    return true;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool inside(const std::string& directory, const std::string& root) {
    return directory == root || directory.rfind(root == "/" ? root : root + "/", 0) == 0;
}

}  // namespace

bool screenshot_from_environment(std::optional<Screenshot>& screenshot, std::string& message, int game_directory) {
    const char* value = std::getenv(screenshot_setting);
    if (!value) return true;
    std::string path = value;
    auto refuse = [&](const std::string& why) {
        message = std::string(screenshot_setting) + "=" + std::string(value) + ": " + why;
        return false;
    };
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!ends_in_png(name)) return refuse("the picture's name must end in .png");
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st;
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return refuse("no directory " + directory);
    if (access(directory.c_str(), W_OK | X_OK) != 0) return refuse("the directory " + directory + " cannot be written");
    // The picture goes into this directory, whatever its name leads to by then.
    Descriptor held(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held.valid()) return refuse("no directory " + directory);
    std::string held_path = resolved("/proc/self/fd/" + std::to_string(held.get()));
    std::string game =
        game_directory == AT_FDCWD ? resolved(".") : resolved("/proc/self/fd/" + std::to_string(game_directory));
    bool in_game_directory = inside(held_path.empty() ? resolved(directory) : held_path, game);
    const char* in_its_place = nullptr;
    if (fstatat(held.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) in_its_place = "a symbolic link is in its place";
        else if (!S_ISREG(st.st_mode)) in_its_place = "something other than a file is in its place";
        else if (in_game_directory)
            in_its_place = "a file of that name is in the game directory, and may be the game's";
    }
    if (in_its_place) return refuse(in_its_place);
    screenshot.emplace();
    screenshot->path = path;
    screenshot->directory = std::move(held);
    screenshot->replace = in_game_directory ? screen_file::Replace::never : screen_file::Replace::allowed;
    if (!screen_file::load_vga_font(screenshot->font, message)) return refuse(message);
    return true;
}

bool write_screenshot(const Screenshot& screenshot, const virtual_pc::Machine& m, std::string& message) {
    screen_file::ScreenPage page;
    std::array<screen_file::CellLook, screen_file::page_cells> looks;
    bool monochrome = m.video_mode() == mono_text_mode;
    for (int row = 0; row < screen_file::page_rows; ++row)
        for (int column = 0; column < screen_file::page_columns; ++column) {
            uint8_t attribute = m.cell_attribute(row, column);
            page.set(row, column, m.cell_character(row, column), attribute);
            screen_file::CellLook& look = looks[size_t(row * screen_file::page_columns + column)];
            if (!monochrome) {
                look = screen_file::colour_look(attribute);
                continue;
            }
            // The style's colours are terminal numbers; the swap between them and the PC's is its own inverse.
            terminal_display::CellStyle style = terminal_display::monochrome_cell_style(attribute);
            look.background = uint8_t(terminal_colour_of_pc(style.background));
            look.foreground = style.hidden ? look.background : uint8_t(terminal_colour_of_pc(style.foreground));
            look.underline = style.underline;
        }
    if (screen_file::write_png(screenshot.path, screen_file::render_page(page, looks, screenshot.font),
                               screenshot.replace, message, screenshot.directory.get()))
        return true;
    message = std::string(screenshot_setting) + ": " + message;
    return false;
}
