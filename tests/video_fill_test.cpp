// The video memory's quick paths (the mode set's clear of the whole window,
// runs of cells filled, words and runs read and written whole) against bytes
// written and read one by one through the adapters' decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/virtual/machine_state.h"

using virtual_pc::Machine;

namespace {

// Every name, and each one that takes a second adapter with both of them.
std::vector<std::string> every_profile() {
    std::vector<std::string> names;
    auto split = [](std::string list) {
        std::vector<std::string> out;
        for (std::string separator : {" or ", ", "})
            for (size_t at; (at = list.find(separator)) != std::string::npos;) list.replace(at, separator.size(), ",");
        for (size_t start = 0, end; start <= list.size(); start = end + 1) {
            end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            out.push_back(list.substr(start, end - start));
        }
        return out;
    };
    names = split(virtual_pc::display_profile_names(false));
    for (const std::string& main : split(virtual_pc::display_profile_names(true)))
        for (const char* second : {"+mda", "+hercules"}) names.push_back(main + second);
    return names;
}

// The generator's high byte: its low one repeats every 256 bytes, which
// would give both memories the same bytes wherever they overlap.
void scribble(Machine& m, uint32_t seed) {
    for (auto& b : state_of(m).video.colour_memory) b = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
    for (auto& b : state_of(m).video.mono_memory) b = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
}

TEST(VideoFill, WritesWhatEveryWordWriteThroughTheDecodingWould) {
    const uint8_t modes[] = {0x03, 0x07};
    const uint16_t segments[] = {0xB000, 0xB800, 0xB400, 0xA000};  // the windows, half-way in one, none
    const uint8_t hercules_pages[] = {0x00, 0x02};
    size_t profiles = 0;
    for (const std::string& profile : every_profile()) {
        ++profiles;
        for (uint8_t mode : modes)
            for (uint8_t page : hercules_pages)
                for (uint16_t segment : segments) {
                    virtual_pc::MachineConfig config;
                    config.display = profile;
                    Machine fast(config), each(config);
                    for (Machine* m : {&fast, &each}) {
                        virtual_pc::video_select_mode(state_of(*m), mode);
                        state_of(*m).video.hercules_config = page;
                        scribble(*m, 7);
                    }
                    virtual_pc::video_fill_text_window(state_of(fast), segment, 0x1F41);
                    for (uint32_t offset = 0; offset < virtual_pc::text_window_bytes; offset += 2) {
                        state_of(each).write(segment, uint16_t(offset), 0x41);
                        state_of(each).write(segment, uint16_t(offset + 1), 0x1F);
                    }
                    std::string where = profile + ", mode " + std::to_string(mode) + ", page bit " +
                                        std::to_string(page) + ", segment " + std::to_string(segment);
                    EXPECT_TRUE(state_of(fast).video.colour_memory == state_of(each).video.colour_memory) << where;
                    EXPECT_TRUE(state_of(fast).video.mono_memory == state_of(each).video.mono_memory) << where;
                }
    }
    EXPECT_GE(profiles, 15u);
}

// Runs at the window's start, across its halves, across a small memory's
// repeat (CGA 16 KiB, MDA 4 KiB) and at the segment's end.
TEST(VideoRuns, FillReadAndWordWritesDoWhatEachByteWould) {
    struct Run {
        uint16_t segment, offset, words;
    };
    const Run runs[] = {{0xB800, 0, 2000},   {0xB000, 0x7FF0, 16}, {0xB800, 0x3FF0, 16}, {0xB000, 0x0FFA, 8},
                        {0xB800, 0xFFF0, 8}, {0xB800, 0x0F9F, 3},  {0xA000, 0xFFFC, 4}};
    const uint8_t modes[] = {0x03, 0x07};
    for (const std::string& profile : every_profile())
        for (uint8_t mode : modes)
            for (const Run& r : runs) {
                virtual_pc::MachineConfig config;
                config.display = profile;
                Machine fast(config), each(config);
                for (Machine* m : {&fast, &each}) {
                    virtual_pc::video_select_mode(state_of(*m), mode);
                    state_of(*m).video.hercules_config = 0x02;
                    scribble(*m, 11);
                }
                std::string where = profile + ", mode " + std::to_string(mode) + ", " + std::to_string(r.segment) +
                                    ":" + std::to_string(r.offset) + " x" + std::to_string(r.words);
                state_of(fast).fill_words(r.segment, r.offset, 0x4F20, r.words);
                for (uint32_t i = 0; i < 2u * r.words; ++i)
                    state_of(each).write(r.segment, uint16_t(r.offset + i), uint8_t(i % 2 ? 0x4F : 0x20));
                EXPECT_TRUE(state_of(fast).video.colour_memory == state_of(each).video.colour_memory)
                    << "fill, " << where;
                EXPECT_TRUE(state_of(fast).video.mono_memory == state_of(each).video.mono_memory) << "fill, " << where;

                scribble(fast, 5), scribble(each, 5);
                state_of(fast).write_word(r.segment, r.offset, 0x1234);
                state_of(each).write(r.segment, r.offset, 0x34);
                state_of(each).write(r.segment, uint16_t(r.offset + 1), 0x12);
                EXPECT_TRUE(state_of(fast).video.colour_memory == state_of(each).video.colour_memory)
                    << "word, " << where;
                EXPECT_TRUE(state_of(fast).video.mono_memory == state_of(each).video.mono_memory) << "word, " << where;

                std::vector<uint8_t> read(2u * r.words);
                state_of(fast).read_bytes(r.segment, r.offset, read.data(), uint16_t(read.size()));
                for (uint32_t i = 0; i < read.size(); ++i)
                    ASSERT_EQ(read[i], state_of(each).read(r.segment, uint16_t(r.offset + i)))
                        << "read at " << i << ", " << where;
                for (uint16_t at :
                     {r.offset, uint16_t(r.offset + 1), uint16_t(r.offset + 2), uint16_t(r.offset + 2 * r.words - 2)})
                    ASSERT_EQ(state_of(fast).read_word(r.segment, at),
                              state_of(each).read(r.segment, at) | state_of(each).read(r.segment, uint16_t(at + 1))
                                                                       << 8)
                        << "word read at " << at << ", " << where;
            }
}

}  // namespace
