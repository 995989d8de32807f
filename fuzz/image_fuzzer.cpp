// The closing screen's reads on arbitrary QTV.SCR bytes: the header through
// file 1 (read_chars, read_word), then the image load into the work area.
#include <cstdint>
#include <cstring>

#include "files/binary_reads.h"
#include "files/error_state.h"
#include "files/error_trap.h"
#include "files/file_table.h"
#include "files/image_load.h"
#include "fuzz_machine.h"
#include "lifecycle/start_up.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_game_directory();
    fuzz::write_file("QTV.SCR", data, size);
    fuzz::Pc pc;
    REQUIRE(check_memory());
    read_display_state();
    initialise_state();
    ignore_errors();
    auto name = fuzz::text("QTV.SCR");
    auto byte = [&](size_t i) { return i < size ? data[i] : 0; };

    uint8_t signature[256] = {};
    uint16_t segment = 0xAAAA, offset = 0xBBBB, length = 0xCCCC;
    open_file(1, name.data(), FileMode::read_write);
    REQUIRE(!error_pending());
    read_chars(1, 1, signature);
    read_word(1, segment);
    read_word(1, offset);
    read_word(1, length);
    if (size >= 7) {
        REQUIRE(!error_pending());
        REQUIRE(signature[0] == 1 && signature[1] == data[0]);
        REQUIRE(segment == (byte(1) | byte(2) << 8));
        REQUIRE(offset == (byte(3) | byte(4) << 8));
        REQUIRE(length == (byte(5) | byte(6) << 8));
    } else {
        REQUIRE(error_state().code == error_end_of_file);
        error_state().code = error_none;
    }
    close_file(1);
    REQUIRE(!error_pending());

    // The load may change the work area and the data area below it (the
    // name and the header go there), nothing else of the machine.
    FarAddress to = work_area_address();
    uint32_t start = virtual_pc::MachineState::linear_of(to.segment, to.offset);
    uint32_t data_start = virtual_pc::MachineState::linear_of(to.segment, 0);
    std::vector<uint8_t> before(state_of(pc.m).memory.begin(), state_of(pc.m).memory.end());
    load_image(name.data(), to.segment, to.offset);
    const uint32_t end = start + work_area_bytes;
    REQUIRE(std::memcmp(state_of(pc.m).memory.data(), before.data(), data_start) == 0);
    REQUIRE(std::memcmp(state_of(pc.m).memory.data() + end, before.data() + end, before.size() - end) == 0);

    uint16_t wanted = uint16_t(byte(5) | byte(6) << 8);
    uint8_t code = error_state().code;
    REQUIRE(error_state().file == 0 || code == error_none);
    if (size < 7) REQUIRE(code == error_end_of_file);
    else if (data[0] != 0xFD) REQUIRE(code == error_disk);
    else if (code == error_none) {
        // Loaded: the data lie at the start of the work area.
        REQUIRE(size >= 7u + wanted);
        REQUIRE(std::memcmp(&state_of(pc.m).memory[start], data + 7, wanted) == 0);
    } else {
        REQUIRE(code == error_end_of_file || code == error_disk);
        if (code == error_end_of_file) REQUIRE(size < 7u + wanted);
    }
    REQUIRE(pc.open_handles() == 0);
    std::string after;
    REQUIRE(fuzz::read_file("QTV.SCR", after));
    REQUIRE(after == std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
