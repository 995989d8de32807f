// Tests of the display identification on every profile and odd machines.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "console/display.h"
#include "console/display_state.h"
#include "display_machine.h"

using virtual_pc::ColourAdapter;
using virtual_pc::Machine;

namespace {

// Runs the identification on a machine and gives the code it found.
struct Identified {
    // The low digit is the adapter class and the next one the second adapter: 0x0024 is class 4
    // with 0x20 added. 0x00FF (monochrome adapter alone) and 0xFFFF (nothing found) stand outside
    // this sum.
    uint16_t code;
    uint8_t adapter_class;
};

// The machine is current only for the duration of the call and stays with the caller, who can then
// read its ports, counters and memory. Detaching it before the return leaves no pointer to a
// Machine that dies with its test.
Identified identify(Machine& m) {
    virtual_pc::use_machine(&m);
    // The display state outlives each machine, and some tests identify many machines in a row, so
    // it is cleared to keep a previous result from passing for a new one.
    display_state() = {};
    identify_display();
    Identified r{display_state().display_code, display_state().adapter_class};
    virtual_pc::use_machine(nullptr);
    return r;
}

// Only the segment half of the vector is written; its offset half stays as the machine set it up.
void set_vector_segment(Machine& m, uint8_t vector, uint16_t segment) {
    state_of(m).write_word(vector_table_segment, vector_segment_word(vector), segment);
}

// A separate monochrome adapter added to a machine, as the profiles fit one.
void add_mono_adapter(Machine& m, bool hercules) {
    virtual_pc::fit_mono_adapter(state_of(m).video, hercules ? "hercules" : "mda");
}

// ---- every profile, as QTV_DISPLAY names it ----

struct ProfileCase {
    const char* display;
    uint8_t model;
    uint16_t code;
    uint8_t hercules_config;  // what port 3BFh received
};

// The model is printed through int because a uint8_t would go to the stream as a character.
void PrintTo(const ProfileCase& p, std::ostream* os) { *os << p.display << " model " << int(p.model); }

class Profiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(Profiles, GiveTheirDisplayCode) {
    const ProfileCase& p = GetParam();
    Machine m(display_config(p.display, p.model));
    Identified r = identify(m);
    EXPECT_EQ(r.code, p.code) << p.display;
    // The mask also holds for the two codes outside the sum: 0x00FF and 0xFFFF both give class
    // 0x0F, so only the full code tells them apart.
    EXPECT_EQ(r.adapter_class, uint8_t(p.code & 0x0F));
    EXPECT_EQ(state_of(m).video.hercules_config, p.hercules_config);
}

// A Hercules card alone receives 0x03 at its port, but 0x01 beside another adapter. The model
// changes what the same card gives: vga-mono is 0x0014 with model FC, the same code as vga+mda,
// and 0x0015 with model F8.
INSTANTIATE_TEST_SUITE_P(
    Displays, Profiles,
    ::testing::Values(ProfileCase{"vga", 0xFC, 0x0004, 0}, ProfileCase{"vga-mono", 0xFC, 0x0014, 0},
                      ProfileCase{"ega", 0xFC, 0x0001, 0}, ProfileCase{"ega-mono", 0xFC, 0x0011, 0},
                      ProfileCase{"mcga", 0xFC, 0x0006, 0}, ProfileCase{"mcga-mono", 0xFC, 0x0007, 0},
                      ProfileCase{"cga", 0xFC, 0x0000, 0}, ProfileCase{"mda", 0xFC, 0x00FF, 0},
                      ProfileCase{"hercules", 0xFC, 0x0003, 0x03}, ProfileCase{"none", 0xFC, 0xFFFF, 0},
                      ProfileCase{"vga+mda", 0xFC, 0x0014, 0}, ProfileCase{"vga+hercules", 0xFC, 0x0024, 0x01},
                      ProfileCase{"ega+mda", 0xFC, 0x0011, 0}, ProfileCase{"ega+hercules", 0xFC, 0x0021, 0x01},
                      ProfileCase{"mcga+mda", 0xFC, 0x0016, 0}, ProfileCase{"mcga+hercules", 0xFC, 0x0026, 0x01},
                      ProfileCase{"mcga-mono+hercules", 0xFC, 0x0027, 0x01}, ProfileCase{"cga+mda", 0xFC, 0x0010, 0},
                      ProfileCase{"cga+hercules", 0xFC, 0x0020, 0x01},
                      // The model byte decides the first test, whatever the card.
                      ProfileCase{"vga", 0xF8, 0x0004, 0}, ProfileCase{"vga-mono", 0xF8, 0x0015, 0},
                      ProfileCase{"cga", 0xF8, 0x0004, 0}, ProfileCase{"vga", 0xFA, 0x0006, 0},
                      ProfileCase{"ega", 0xFE, 0x0001, 0}, ProfileCase{"mcga", 0xFE, 0x0006, 0}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) {
        // A test name may hold only letters, digits and underscores, and must be unique in its
        // suite. The model is appended because a display can occur with several models: "vga-mono"
        // with F8 becomes "vga_mono_F8".
        std::string name = info.param.display;
        for (char& c : name)
            if (c == '-' || c == '+') c = '_';
        char model[8];
        std::snprintf(model, sizeof model, "_%02X", info.param.model);
        return name + model;
    });

// ---- odd machines, built from bare parts, for every code of the table ----

using Setup = std::function<void(Machine&)>;

struct OddMachine {
    // Used unchanged as the test's name, so it must be unique and hold no punctuation or spaces.
    const char* name;
    Setup setup;
    uint16_t code;
};

// The display data byte is written even when it is 0. Its bit 0x04 selects the monochrome class:
// model FA gives code 6 without it and 7 with it.
Setup table(uint8_t model, uint8_t submodel, uint8_t display_data = 0) {
    return [=](Machine& m) {
        virtual_pc::set_configuration_table(state_of(m), model, submodel);
        state_of(m).write(bios_data_segment, bda_video_display_data, display_data);
    };
}
Setup rom(uint16_t offset, const std::string& text) {
    // The capture by value copies the string itself, since the setup runs long after the caller's
    // temporary is gone.
    return [=](Machine& m) { virtual_pc::put_rom_text(state_of(m), offset, text); };
}
// Sizes 0, 1 and 2 lead to the EGA code and size 3 to the VGA code; with size 3, the mono mapping
// does not change the code.
Setup ega_bios(uint8_t memory_size, bool mono_ports = false) {
    return [=](Machine& m) {
        state_of(m).video.ega_bios = true;
        state_of(m).video.ega_memory_size = memory_size;
        state_of(m).video.ega_in_mono_mapping = mono_ports;
    };
}
// Both bits of 0x60 are needed for the VGA classes, as 0x20 alone still gives EGA; 0x02 selects
// monochrome, so 0x62 gives 5. A value of 0 decides nothing and leaves the result to later tests.
Setup ega_information(uint8_t value) {
    return [=](Machine& m) { state_of(m).write(bios_data_segment, bda_ega_information, value); };
}
Setup vector_into(uint8_t vector, uint16_t segment) {
    return [=](Machine& m) { set_vector_segment(m, vector, segment); };
}
Setup colour_adapter() {
    return [](Machine& m) { state_of(m).video.colour = ColourAdapter::cga; };
}
// Here b runs last, so it wins where both write the same place. This order says nothing about
// which test of the identification comes first: VectorWinsOverPort sets the port up first and
// still expects the vector's code.
Setup both(Setup a, Setup b) {
    return [=](Machine& m) {
        a(m);
        b(m);
    };
}

void PrintTo(const OddMachine& o, std::ostream* os) { *os << o.name; }

class OddMachines : public ::testing::TestWithParam<OddMachine> {};

// The machine has no adapter but what the setup gives it.
TEST_P(OddMachines, GiveTheCodeOfTheFirstTestThatSucceeds) {
    // Model 0x00 with no adapter gives 0xFFFF by itself, so any other code must come from the
    // setup.
    Machine m(display_config("none", 0x00));
    GetParam().setup(m);
    EXPECT_EQ(identify(m).code, GetParam().code);
}

// The paired setups fix the order of the tests: where both parts would give a code, the expected
// one belongs to the earlier test. Neighbouring values fix the limits: submodels 04 and 7F are
// accepted but 03 and 80 are not, and a ROM text may start at 0x100 at the latest.
INSTANTIATE_TEST_SUITE_P(
    Tests, OddMachines,
    ::testing::Values(
        OddMachine{"Ps2Mcga", table(0xFA, 0x00), 0x0006}, OddMachine{"Ps2McgaMono", table(0xFA, 0x00, 0x04), 0x0007},
        OddMachine{"Ps2Vga", table(0xF8, 0x00), 0x0004}, OddMachine{"Ps2VgaMono", table(0xF8, 0x1B, 0x04), 0x0005},
        OddMachine{"Submodel03", table(0xFC, 0x03), 0xFFFF}, OddMachine{"Submodel04", table(0xFC, 0x04), 0x0004},
        OddMachine{"Submodel7F", table(0xFC, 0x7F, 0x04), 0x0005}, OddMachine{"Submodel80", table(0xFC, 0x80), 0xFFFF},
        OddMachine{"Submodel03GoesOnToTheRom", both(table(0xFC, 0x03), rom(0x40, "VGA")), 0x0004},
        OddMachine{"OtherModel", table(0xFB, 0x04), 0xFFFF},
        OddMachine{"TableWinsOverRom", both(table(0xFA, 0x00), rom(0, "EGA")), 0x0006},
        OddMachine{"RomEga", rom(0x1E, "xEGAx"), 0x0001}, OddMachine{"RomVga", rom(0x1E, "VGA"), 0x0004},
        OddMachine{"RomBothEgaFirst", rom(0x10, "VGA ... EGA"), 0x0001},
        OddMachine{"RomVgaAt100", rom(0x100, "VGA"), 0x0004}, OddMachine{"RomVgaAt101", rom(0x101, "VGA"), 0xFFFF},
        OddMachine{"RomIbmAt100", rom(0x100, "IBM"), 0x0001}, OddMachine{"RomIbmAt101", rom(0x101, "IBM"), 0xFFFF},
        OddMachine{"RomSplitText", rom(0x20, "VG A"), 0xFFFF}, OddMachine{"EgaBios64k", ega_bios(0), 0x0001},
        OddMachine{"EgaBios192k", ega_bios(2), 0x0001}, OddMachine{"EgaBios256k", ega_bios(3), 0x0004},
        OddMachine{"EgaBios256kMonoReport", ega_bios(3, true), 0x0004},
        OddMachine{"EgaBiosWinsOverDataByte", both(ega_bios(1), ega_information(0x62)), 0x0001},
        OddMachine{"VgaRomWinsOverEgaBios", both(ega_bios(1), rom(0, "VGA")), 0x0004},
        OddMachine{"DataByteColour", ega_information(0x01), 0x0001},
        OddMachine{"DataByteMono", ega_information(0x02), 0x0002},
        OddMachine{"DataByte256k", ega_information(0x60), 0x0004},
        OddMachine{"DataByteMono256k", ega_information(0x62), 0x0005},
        OddMachine{"DataByteHalf256k", ega_information(0x20), 0x0001},
        OddMachine{"DataByteZeroGoesOnToIbm", both(ega_information(0), rom(0x30, "IBM")), 0x0001},
        OddMachine{"Vector43C000", vector_into(0x43, 0xC000), 0x0001},
        OddMachine{"Vector43E000", vector_into(0x43, 0xE000), 0x0001},
        OddMachine{"Vector43D000", vector_into(0x43, 0xD000), 0xFFFF},
        OddMachine{"Vector10C000", vector_into(0x10, 0xC000), 0x0001},
        OddMachine{"Vector10E000", vector_into(0x10, 0xE000), 0x0001},
        OddMachine{"Vector10C800", vector_into(0x10, 0xC800), 0xFFFF},
        OddMachine{"ColourStatusPort", colour_adapter(), 0x0000},
        OddMachine{"VectorWinsOverPort", both(colour_adapter(), vector_into(0x10, 0xC000)), 0x0001}),
    [](const ::testing::TestParamInfo<OddMachine>& info) { return std::string(info.param.name); });

TEST(OddMachines, TheModelByteInRomAloneIsNotTheTable) {
    Machine m(display_config("none", 0xFA));
    // Model FA with its table gives 0x0006, as in Ps2Mcga; without the table the same byte must
    // lead to nothing.
    state_of(m).video.configuration_table = false;
    EXPECT_EQ(identify(m).code, 0xFFFF);
}

// ---- the second adapter beside each class, and the monochrome codes ----

struct ClassCase {
    const char* name;
    Setup setup;
    uint8_t adapter_class;
};

// One setup for each class that can have a second adapter beside it. Code 0 is a real result, the
// colour class, and not a sign that nothing was found.
const ClassCase classes[] = {
    {"Colour", colour_adapter(), class_colour},          {"Ega", ega_information(0x01), class_ega},
    {"EgaMono", ega_information(0x02), class_ega_mono},  {"Vga", ega_information(0x60), class_vga},
    {"VgaMono", ega_information(0x62), class_vga_mono},  {"Mcga", table(0xFA, 0), class_mcga},
    {"McgaMono", table(0xFA, 0, 0x04), class_mcga_mono},
};

TEST(SecondAdapter, AddsNothingTenOrTwentyToEveryClass) {
    for (const ClassCase& c : classes) {
        // 0 fits no second adapter, 1 a plain monochrome one and 2 a Hercules.
        for (int second = 0; second < 3; ++second) {
            // A fresh machine for each pass, since the setups and the identification both write to
            // it.
            Machine m(display_config("none", 0x00));
            c.setup(m);
            if (second) add_mono_adapter(m, second == 2);
            Identified r = identify(m);
            // With the VGA class and a Hercules, 0x04 + 0x20 gives 0x24. The sum is computed as
            // int, so it is cast back to the width of the code.
            uint16_t expected = uint16_t(c.adapter_class + (second == 1   ? second_mono
                                                            : second == 2 ? second_hercules
                                                                          : 0));
            EXPECT_EQ(r.code, expected) << c.name << " second " << second;
            EXPECT_EQ(r.adapter_class, c.adapter_class) << c.name;
            EXPECT_EQ(state_of(m).video.hercules_config, second == 2 ? 0x01 : 0x00) << c.name;
        }
    }
}

TEST(SecondAdapter, HerculesAloneIsThreeAndGetsBothPages) {
    Machine m(display_config("none", 0x00));
    add_mono_adapter(m, true);
    Identified r = identify(m);
    EXPECT_EQ(r.code, 0x0003);
    EXPECT_EQ(r.adapter_class, class_hercules_alone);
    EXPECT_EQ(state_of(m).video.hercules_config, 0x03);
}

// Both machines end in the same class, so code that must know whether a display exists has to look
// at the whole code: 0x00FF against 0xFFFF.
TEST(SecondAdapter, MonochromeAloneAndNothingStandApart) {
    Machine mono(display_config("none", 0x00));
    add_mono_adapter(mono, false);
    Identified r = identify(mono);
    EXPECT_EQ(r.code, 0x00FF);
    EXPECT_EQ(r.adapter_class, class_mono_alone);
    Machine nothing(display_config("none", 0x00));
    r = identify(nothing);
    EXPECT_EQ(r.code, 0xFFFF);
    EXPECT_EQ(r.adapter_class, class_mono_alone);
}

// ---- the Hercules test ----

TEST(HerculesTest, ATogglingRetraceBitOverMemoryThatRepeatsIsNoHercules) {
    Machine m(display_config("none", 0x00));
    add_mono_adapter(m, false);
    state_of(m).video.mono_retrace_in_bit7 = true;  // bit 7 moves, but the 4 KiB memory repeats
    // With the port present, the 0x00 expected below cannot be put down to a missing port.
    state_of(m).video.hercules_config_port = true;
    EXPECT_EQ(identify(m).code, 0x00FF);
    EXPECT_EQ(state_of(m).video.hercules_config, 0x00);
}

TEST(HerculesTest, MemoryThatDoesNotRepeatWithoutRetraceIsNoHercules) {
    Machine m(display_config("none", 0x00));
    add_mono_adapter(m, true);
    // Without this line the same machine gives 0x0003, as in HerculesAloneIsThreeAndGetsBothPages.
    // Together with the test above, this shows that neither sign is enough without the other.
    state_of(m).video.mono_retrace_in_bit7 = false;
    EXPECT_EQ(identify(m).code, 0x00FF);
}

TEST(HerculesTest, ReadsTheStatusPortAtMost65536TimesAfterTheFirst) {
    Machine m(display_config("mda"));
    identify(m);
    // The port test, the remembered bit, then the whole wait.
    EXPECT_EQ(state_of(m).video.status_reads, 1u + 1u + 65536u);
}

// The memory test runs on each of these: the retrace bit moves on all three.
TEST(HerculesTest, LeavesTheTestedByteAsItFoundIt) {
    for (const char* display : {"hercules", "vga+hercules", "mda"}) {
        Machine m(display_config(display));
        // Set for the mda profile too, which would otherwise fail at the retrace bit and never
        // reach the memory test.
        state_of(m).video.mono_retrace_in_bit7 = true;
        // This address must be written before 3FFFh. Where 4 KiB repeat, both are byte FFFh of the
        // same memory, so the second write replaces C3h with 5Ah; in the other order, 3FFFh would
        // hold C3h before the identification even ran.
        state_of(m).write(0xB000, 0x7FFF, 0xC3);
        state_of(m).write(0xB000, 0x3FFF, 0x5A);
        identify(m);
        EXPECT_EQ(state_of(m).read(0xB000, 0x3FFF), 0x5A) << display;
        // With 4 KiB of memory this reads the same byte as the line above, hence 5Ah; with more,
        // 7FFFh is a byte of its own and must still hold C3h.
        EXPECT_EQ(state_of(m).read(0xB000, 0x7FFF), state_of(m).video.mono_memory_bytes == 0x1000 ? 0x5A : 0xC3)
            << display;
    }
}

}  // namespace
