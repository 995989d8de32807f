// The item reader on arbitrary QTV.DAT bytes: a string and two integers, as
// the launch-state file holds them, then on until the file gives out.
#include <cstdint>

#include "files/error_trap.h"
#include "files/file_slot.h"
#include "files/file_table.h"
#include "files/text_items.h"
#include "fuzz_machine.h"
#include "lifecycle/start_up.h"

namespace {

// The offset in the file of the next byte file 1 gives.
size_t next_position() {
    const FileSlot& slot = file_table().slots[0];
    return slot.block_offset + slot.buffer_pos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_game_directory();
    fuzz::write_file("QTV.DAT", data, size);
    fuzz::Pc pc;
    REQUIRE(check_memory());
    read_display_state();
    initialise_state();
    ignore_errors();

    auto name = fuzz::text("QTV.DAT");
    open_file(1, name.data(), FileMode::input);
    REQUIRE(!error_pending());
    // Every item takes at least its delimiter or its first byte, so the file
    // gives out within size + 1 items.
    size_t items = 0;
    for (;; ++items) {
        REQUIRE(items <= size + 1);
        // An item that does not open with a quote is the bytes after one LF
        // and the spaces, up to CR or a comma (consumed), at most 255.
        size_t at = next_position();
        if (at < size && data[at] == '\n') ++at;
        bool ends_at_once = at >= size || data[at] == 0x1A || data[at] == 0;
        while (at < size && data[at] == ' ') ++at;
        bool quoted = at < size && data[at] == '"';
        std::string expected;
        while (at < size && data[at] != '\r' && data[at] != ',' && expected.size() < 255) expected += char(data[at++]);
        bool whole = expected.size() == 255 || at < size;

        uint8_t line[256];
        read_item(1, line);
        if (!ends_at_once && !quoted && whole) {
            REQUIRE(!error_pending());
            REQUIRE(std::string(reinterpret_cast<const char*>(line + 1), line[0]) == expected);
            REQUIRE(next_position() == (expected.size() == 255 ? at : at + 1));
        }
        if (ends_at_once) REQUIRE(error_state().code == error_end_of_file);
        if (error_pending()) break;
        int16_t number;
        read_item(1, number);
        if (error_pending()) break;
    }
    uint8_t code = error_state().code;
    // A file that can be opened fails only at its end.
    REQUIRE(code == error_end_of_file);
    REQUIRE(error_state().file == 1);
    error_state().code = error_none;
    close_all_files();
    REQUIRE(!error_pending());
    REQUIRE(pc.open_handles() == 0);
    std::string after;
    REQUIRE(fuzz::read_file("QTV.DAT", after));
    REQUIRE(after == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
