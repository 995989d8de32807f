// The launcher's closing step run over a copy of a screen file, and its verdict in words.
#include "screen/launcher_verdict.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <utility>

#include "console/text_console.h"
#include "files/error_state.h"
#include "files/error_trap.h"
#include "files/image_load.h"
#include "launcher/closing_screen.h"
#include "launcher/launcher.h"
#include "lifecycle/error_report.h"
#include "lifecycle/exit_path.h"
#include "lifecycle/start_up.h"
#include "platform/pc_addresses.h"
#include "platform/program.h"
#include "platform/virtual/machine.h"
#include "posix/descriptor.h"

namespace screen_file {

namespace {

constexpr unsigned header_bytes = sizeof(ImageHeader);

uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

std::string number(unsigned n) {
    std::string digits = std::to_string(n), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return text;
}

// What is wrong with the header or the data, read from the bytes, to name the
// fault the launcher's error code stands for.
std::string fault_in(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < header_bytes)
        return "it has " + number(unsigned(bytes.size())) + " bytes, less than the " + std::to_string(header_bytes) +
               "-byte header";
    if (bytes[0] != image_signature)
        return "its first byte is " + hex(bytes[0], 2) + ", not the signature " + hex(image_signature, 2);
    uint16_t offset = word_at(bytes, offsetof(ImageHeader, offset)),
             length = word_at(bytes, offsetof(ImageHeader, length));
    if (!closing_image_fits(offset, length))
        return length % 2 ? "its length " + number(length) + " is odd, and a cell is 2 bytes"
                          : "offset " + number(offset) + " and length " + number(length) + " pass the end of the " +
                                number(page_bytes) + "-byte text page";
    if (bytes.size() - header_bytes < length)
        return "it has " + number(unsigned(bytes.size() - header_bytes)) + " bytes of cells, and its header says " +
               number(length);
    return {};
}

std::string painted(const std::vector<uint8_t>& bytes) {
    uint16_t offset = word_at(bytes, offsetof(ImageHeader, offset)),
             length = word_at(bytes, offsetof(ImageHeader, length));
    if (length == 0) return "an empty image: the launcher paints nothing and the run ends normally";
    unsigned first = offset / 2, last = (offset + length) / 2 - 1;
    std::string text = "the launcher paints " + number(length / 2u) + (length == 2 ? " cell" : " cells") + ", row " +
                       std::to_string(first / page_columns) + " column " + std::to_string(first % page_columns) +
                       " to row " + std::to_string(last / page_columns) + " column " +
                       std::to_string(last % page_columns) + " (offset " + number(offset) + ", length " +
                       number(length) + ")";
    if (offset % 2) text += "; the odd offset puts each character in an attribute byte";
    size_t trailing = bytes.size() - header_bytes - length;
    if (trailing) text += "; " + number(unsigned(trailing)) + " bytes after the image are not read";
    return text;
}

std::string words_of(uint8_t code) {
    Text words = error_words(code);
    return std::string(reinterpret_cast<const char*>(words + 1), words[0]);
}

// The launcher's closing step, in a directory of its own holding the copy.
bool run_closing_step(const std::string& directory, ScreenPage& page, int& cursor_row, uint8_t& code) {
    Descriptor held(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held.valid()) return false;
    auto m = std::make_unique<virtual_pc::Machine>();
    m->end_input();
    m->hold_directory(std::move(held));
    virtual_pc::MachineInUse serving(*m);
    bool ready = set_up_state();
    if (ready) {
        ScreenPage blank;
        for (unsigned at = 0; at < page_bytes; at += 2)
            blank.bytes[at] = uint8_t(blank_cell), blank.bytes[at + 1] = uint8_t(blank_cell >> 8);
        m->load_page(blank.bytes.data(), page_bytes);
        // A refusal ends the step with its code still pending.
        set_error_trap(end_program);
        program_run_saving_stack(paint_closing_screen);
        code = error_state().code;
        for (int row = 0; row < page_rows; ++row)
            for (int column = 0; column < page_columns; ++column)
                page.set(row, column, m->cell_character(row, column), m->cell_attribute(row, column));
        cursor_row = m->cursor_row();
    }
    return ready;
}

}  // namespace

bool judge_screen_file(const std::vector<uint8_t>& bytes, ScreenVerdict& verdict, std::string& message) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qtv-screen-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        message = std::string("cannot make a temporary directory: ") + std::strerror(errno);
        return false;
    }
    bool written = false;
    {
        std::ofstream copy(pattern + "/QTV.SCR", std::ios::binary);
        copy.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        written = bool(copy.flush());
    }
    uint8_t code = 0;
    bool ran = written && run_closing_step(pattern, verdict.page, verdict.cursor_row, code);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    if (!ran) {
        message = "cannot run the launcher's closing step in " + pattern;
        return false;
    }
    verdict.error_code = code;
    verdict.accepted = code == 0;
    if (verdict.accepted) {
        verdict.summary = painted(bytes);
    } else {
        std::string fault = fault_in(bytes);
        verdict.summary = (fault.empty() ? "the launcher refuses it" : fault) + ": the launcher's error " +
                          std::to_string(code) + " (" + words_of(code) +
                          "), and the run ends on the missing-file screen";
    }
    return true;
}

std::vector<uint8_t> screen_file_bytes(const ScreenPage& page) {
    std::vector<uint8_t> bytes(header_bytes + page_bytes);
    const uint8_t header[header_bytes] = {
        image_signature,     uint8_t(colour_text_segment), uint8_t(colour_text_segment >> 8), 0, 0,
        uint8_t(page_bytes), uint8_t(page_bytes >> 8)};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    std::copy(page.bytes.begin(), page.bytes.end(), bytes.begin() + header_bytes);
    return bytes;
}

}  // namespace screen_file
