// Loading an image file into memory.
#pragma once
#include <stdint.h>
#include "console/text.h"

// The file's header: the signature, a segment word (not used), then where
// the bytes go in the destination and how many there are.
constexpr uint8_t image_signature = 0xFD;
struct __attribute__((packed)) ImageHeader {
    uint8_t signature;
    uint16_t segment;
    uint16_t offset;
    uint16_t length;
};
static_assert(sizeof(ImageHeader) == 7, "the header is 7 bytes on disk");

void load_image(Text name, uint16_t segment, uint16_t offset);
