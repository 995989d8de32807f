// A real-mode far address.
#pragma once
#include <stdint.h>

// A real-mode address: offset first, as a far pointer lies in memory.
struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};
