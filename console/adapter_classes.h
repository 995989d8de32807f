// The adapter classes: the low four bits of the display code, one row each.
//
// The display identification names the class, the launch sequence accepts
// a display by it, and the screen mode follows it. The table is read at
// compile time only, so the names cost the DOS program nothing.
#pragma once
#include <stdint.h>

enum AdapterClassNumber : uint8_t {
    class_colour = 0x0,
    class_ega = 0x1,
    class_ega_mono = 0x2,
    class_hercules_alone = 0x3,
    class_vga = 0x4,
    class_vga_mono = 0x5,
    class_mcga = 0x6,
    class_mcga_mono = 0x7,
    class_mono_alone = 0xF,  // a monochrome adapter without Hercules, or no adapter at all
};

struct AdapterClass {
    AdapterClassNumber number;
    const char* name;
    bool accepted;    // the launcher runs on it
    bool monochrome;  // no colour adapter: the text screen is mode 7
};

constexpr AdapterClass adapter_classes[] = {
    {class_colour, "CGA", false, false},
    {class_ega, "EGA", true, false},
    {class_ega_mono, "EGA on a monochrome monitor", true, false},
    {class_hercules_alone, "Hercules alone", false, true},
    {class_vga, "VGA", true, false},
    {class_vga_mono, "VGA on a monochrome monitor", true, false},
    {class_mcga, "MCGA", false, false},
    {class_mcga_mono, "MCGA on a monochrome monitor", false, false},
    {class_mono_alone, "monochrome adapter alone, or none", false, true},
};

constexpr uint8_t class_bits = 0x0F;  // the adapter class: the low byte's low four bits

// What a second, monochrome adapter beside the class adds to the code.
constexpr uint16_t second_mono = 0x10;
constexpr uint16_t second_hercules = 0x20;

// One bit per class number, set where the column holds.
consteval uint16_t classes_where(bool AdapterClass::*column) {
    uint16_t bits = 0;
    for (const AdapterClass& c : adapter_classes)
        if (c.*column) bits = uint16_t(bits | 1u << c.number);
    return bits;
}
constexpr uint16_t accepted_classes = classes_where(&AdapterClass::accepted);
constexpr uint16_t monochrome_classes = classes_where(&AdapterClass::monochrome);
