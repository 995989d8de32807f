// The launcher's facts that the web page reads its screens by, as an ES
// module on standard output (web/build.mjs puts it in the page as
// launcher_facts.js): the text page's size, the PC's colours and attribute
// bits, QTV.SCR's header, and the failure screens' lines as the launcher
// itself draws them on the virtual PC.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "files/image_load.h"
#include "launcher/launcher.h"
#include "lifecycle/start_up.h"
#include "pc_text/pc_colours.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"
#include "platform/virtual/machine.h"
#include "screen/vga_picture.h"

namespace {

// The rows that hold text once the screen is drawn, each as [row, first
// column, last column] with a character; empty when the launcher failed to start.
std::string message_rows(void (*screen)()) {
    auto m = std::make_unique<virtual_pc::Machine>();
    m->end_input();
    virtual_pc::MachineInUse serving(*m);
    std::string rows;
    if (set_up_state()) {
        program_run_saving_stack(screen);
        for (int row = 0; row < text_rows; ++row) {
            int first = -1, last = -1;
            for (int column = 0; column < text_columns; ++column) {
                uint8_t c = m->cell_character(row, column);
                if (c == ' ' || c == 0) continue;
                if (first < 0) first = column;
                last = column;
            }
            if (first < 0) continue;
            rows += std::string(rows.empty() ? "" : ", ") + "[" + std::to_string(row) + ", " + std::to_string(first) +
                    ", " + std::to_string(last) + "]";
        }
    }
    return rows;
}

}  // namespace

int main() {
    std::string missing = message_rows(missing_file_screen), refused = message_rows(display_refused_screen);
    if (missing.empty() || refused.empty()) {
        std::fprintf(stderr, "launcher facts: the launcher drew no failure screen on the virtual PC\n");
        return 1;
    }
    std::printf("// Made by the build from the launcher's own code (web/launcher_facts.cpp).\n");
    std::printf("export const textRows = %d;\nexport const textColumns = %d;\n", text_rows, text_columns);
    std::printf("// The PC's 16 colours as the VGA shows them, by number.\nexport const pcColours = [");
    for (size_t i = 0; i < screen_file::vga_palette.size(); ++i) {
        const auto& c = screen_file::vga_palette[i];
        std::printf("%s[%d, %d, %d]", i ? ", " : "", c.red, c.green, c.blue);
    }
    std::printf("];\n");
    std::printf("export const attributeBits = { backgroundMask: %d, backgroundShift: %d, blink: %d };\n",
                attribute_background_bits, attribute_background_shift, attribute_blink_bit);
    std::printf("// QTV.SCR: a header, then the image's bytes.\n");
    std::printf("export const screenFile = { signature: %d, offsetAt: %zu, lengthAt: %zu, headerBytes: %zu };\n",
                image_signature, offsetof(ImageHeader, offset), offsetof(ImageHeader, length), sizeof(ImageHeader));
    std::printf(
        "// The screens that end a run without the game: the rows of their lines,\n"
        "// with the first and last column that has a character.\n");
    std::printf(
        "export const failureScreens = [\n  { ending: \"missing-file\", rows: [%s] },\n"
        "  { ending: \"display-refused\", rows: [%s] },\n];\n",
        missing.c_str(), refused.c_str());
    return 0;
}
