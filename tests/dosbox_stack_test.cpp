// How deep QTV.COM's stack goes under DOSBox. STACKRUN.COM fills the memory
// the launcher is loaded into with a pattern and dumps it after the run; the
// lowest byte of the stack area no longer holding the pattern marks the
// deepest use, interrupts and DOS calls on the launcher's stack included.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "memory/memory_areas.h"
#include "tests/dosbox_harness.h"

namespace {

constexpr uint8_t pattern = 0xA5;         // as STACKRUN.COM fills
constexpr unsigned allowed_bytes = 1280;  // of the 1,536: room for BIOSes, TSRs and DOSes that push more
constexpr unsigned stack_bytes = stack_paragraphs * paragraph;
constexpr size_t psp_bytes = 0x100;

std::string launch_state() {
    std::string text = "Player One\r\n 0 \r\n 0 \r\n";
    return text + std::string(128 - text.size(), '\x1A');
}

std::string closing_screen() {
    std::string image("\xFD\x00\xB8\x00\x00\xA0\x0F", 7);
    for (int i = 0; i < 2000; ++i) image += "x\x1F";
    return image;
}

struct StackRun : dosbox::Run {
    explicit StackRun(const char* machine = "vgaonly") : Run(machine) {
        for (const char* program : {"QTV.COM", "KLEP1.COM", "PREPARE.COM", "STACKRUN.COM"}) put_program(program);
        image = read_file("QTV.COM");
    }
    std::string image;

    // The bytes of the stack used in the run dumped to `name`; -1 when the
    // launcher's image is not found in the dump.
    long stack_used(const std::string& name) const {
        std::string dump = read_file(name);
        std::string code = image.substr(0, 48);  // the entry code: nothing writes to it
        size_t at = dump.find(code);
        while (at != std::string::npos && at % paragraph != 0) at = dump.find(code, at + 1);
        if (at == std::string::npos || at < psp_bytes) return -1;
        size_t psp = at - psp_bytes;
        size_t data_area = psp + (psp_bytes + image.size() + paragraph - 1) / paragraph * paragraph;
        size_t bottom = data_area + stack_offset, top = data_area + stack_top_offset;
        if (top > dump.size()) return -1;
        size_t lowest = bottom;
        while (lowest < top && uint8_t(dump[lowest]) == pattern) ++lowest;
        return long(top - lowest);
    }

    long measure(const std::string& name) {
        std::string message;
        EXPECT_TRUE(execute(message)) << message;
        long used = stack_used(name);
        EXPECT_GE(used, 0) << "QTV.COM not found in " << name;
        std::printf("stack used, %s: %ld of %u bytes\n", name.c_str(), used, stack_bytes);
        RecordProperty(name.c_str(), int(used));
        return used;
    }

    static void RecordProperty(const char* key, int value) { testing::Test::RecordProperty(key, value); }
};

TEST(DosboxStack, NormalRunWithTitleScreenGameAndClosingScreenStaysWithinTheLimit) {
    StackRun run;
    run.put_file("QTV.DAT", launch_state());
    run.put_file("QTV.SCR", closing_screen());
    run.commands = {"PREPARE N+ K1C0D", "STACKRUN NORMAL.OUT QTV.COM"};
    long used = run.measure("NORMAL.OUT");
    EXPECT_EQ(run.game_views().size(), 1u) << "the game ran";
    EXPECT_GT(used, 0);
    EXPECT_LE(used, long(allowed_bytes));
}

TEST(DosboxStack, MissingFileRunStaysWithinTheLimit) {
    StackRun run;
    run.commands = {"PREPARE K1C0D", "STACKRUN MISSING.OUT QTV.COM"};
    long used = run.measure("MISSING.OUT");
    EXPECT_FALSE(run.has_file("KLEP1.OUT"));
    EXPECT_GT(used, 0);
    EXPECT_LE(used, long(allowed_bytes));
}

TEST(DosboxStack, MissingClosingScreenRunStaysWithinTheLimit) {
    StackRun run;
    run.put_file("QTV.DAT", launch_state());
    run.commands = {"PREPARE K1C0D", "STACKRUN NOSCREEN.OUT QTV.COM"};
    long used = run.measure("NOSCREEN.OUT");
    EXPECT_GT(used, 0);
    EXPECT_LE(used, long(allowed_bytes));
}

TEST(DosboxStack, DisplayRefusedRunStaysWithinTheLimit) {
    StackRun run("hercules");
    run.put_file("QTV.DAT", launch_state());
    run.commands = {"PREPARE K1C0D P0040:0087=00 P0000:010E=00 P0000:010F=F0", "STACKRUN REFUSED.OUT QTV.COM"};
    long used = run.measure("REFUSED.OUT");
    EXPECT_GT(used, 0);
    EXPECT_LE(used, long(allowed_bytes));
}

}  // namespace
