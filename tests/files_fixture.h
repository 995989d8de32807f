// The file services on a fresh virtual PC in a temporary game directory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "files/error_trap.h"
#include "files/file_slot.h"
#include "files/file_table.h"
#include "lifecycle/start_up.h"
#include "virtual_pc_fixture.h"

// A text value built from host bytes, at most 255 of them.
struct TextValue {
    explicit TextValue(const std::string& s = "") {
        bytes[0] = uint8_t(s.size());
        std::memcpy(bytes + 1, s.data(), bytes[0]);
    }
    std::string str() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
    uint8_t bytes[256] = {};
};

class FileServices : public ::testing::Test {
protected:
    FileServices() {
        check_memory();  // the data segment, for the work area's address
        initialise_state();
        ignore_errors();  // errors stay pending for the test to read
    }

    static ErrorState& error() { return error_state(); }
    static FileSlot& slot(int number) { return file_table().slots[number - 1]; }
    static void clear_error() {
        error().code = 0;
        error().file = 0;
    }
    static void open(uint16_t number, const std::string& name, FileMode mode) {
        TextValue t(name);
        open_file(number, t.bytes, mode);
    }
    // Every byte of the file through read_byte, up to the first failure.
    static std::string read_all(uint16_t number) {
        std::string bytes;
        for (;;) {
            uint8_t b = read_byte(number);
            if (error_pending()) return bytes;
            bytes.push_back(char(b));
        }
    }
    size_t dos_calls(virtual_pc::Call call) const { return pc.m.test.count(call); }
    // How often the call was asked for with exactly these arguments and names.
    size_t dos_calls(const virtual_pc::PlatformCall& request) const {
        auto asked = pc.m.test.requests({request.call});
        return size_t(std::count(asked.begin(), asked.end(), request));
    }

    TemporaryDirectory directory;
    VirtualPc pc;
};
