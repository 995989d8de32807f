// Loading an image file into memory.
#pragma once
#include <stdint.h>
#include "console/text.h"

void load_image(Text name, uint16_t segment, uint16_t offset);
