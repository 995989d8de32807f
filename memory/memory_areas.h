// The launcher's memory: every record of the run lives in these areas, laid
// out once at start-up behind the code and literals. Each layer keeps its
// records in a part of the data area of its own, placed behind the parts of
// the layers beneath it; the launcher's variables come last.
#pragma once
#include <stdint.h>

constexpr uint16_t paragraph = 16;
constexpr uint16_t data_area_paragraphs = 92;  // 1,469 bytes used
constexpr uint16_t data_area_bytes = 1469;
constexpr uint16_t string_area_paragraphs = 48;  // three text variables
constexpr uint16_t string_area_bytes = string_area_paragraphs * paragraph;
constexpr uint16_t work_area_paragraphs = 870;  // 13,920 bytes
constexpr uint16_t work_area_bytes = 13920;
constexpr uint16_t stack_paragraphs = 96;    // 1,536 bytes
constexpr uint16_t reserve_paragraphs = 65;  // 1,040 bytes above the stack
constexpr uint16_t work_area_offset = (data_area_paragraphs + string_area_paragraphs) * paragraph;
static_assert(work_area_offset == 0x08C0, "the work area lies 8Ch paragraphs above the data area");
constexpr uint16_t stack_offset = work_area_offset + work_area_paragraphs * paragraph;
constexpr uint16_t stack_top_offset = stack_offset + stack_paragraphs * paragraph;

// On DOS the areas lie where the program was loaded for as long as it runs,
// so the compiler may keep an address once asked; on the host they are the
// memory of the machine in use, which changes between runs.
#if __STDC_HOSTED__
#define QTV_AREA_ADDRESS
#else
#define QTV_AREA_ADDRESS __attribute__((const))
#endif

QTV_AREA_ADDRESS uint8_t* data_area();
QTV_AREA_ADDRESS uint8_t* string_area();
QTV_AREA_ADDRESS uint8_t* work_area();
// The data area's segment, to which the work area's far address is relative.
uint16_t data_area_segment();

// A layer's part: the record of type Part at `offset` in the data area.
template <class Part>
Part& data_area_part(uint16_t offset) {
    return *reinterpret_cast<Part*>(data_area() + offset);
}

// Where the part of type Part goes behind a part of type Below at `below`.
template <class Below, class Part>
constexpr uint16_t part_after(uint16_t below) {
    uint16_t end = static_cast<uint16_t>(below + sizeof(Below));
    return static_cast<uint16_t>((end + alignof(Part) - 1) / alignof(Part) * alignof(Part));
}
