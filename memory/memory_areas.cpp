// Where the memory areas lie: behind the program's image.
#include "memory/memory_areas.h"

#include "platform/program.h"

static uint16_t data_area_start() { return program_image_paragraphs() * paragraph; }

uint8_t* data_area() { return program_memory(data_area_start()); }

uint8_t* string_area() { return program_memory(data_area_start() + data_area_paragraphs * paragraph); }

uint8_t* work_area() { return program_memory(data_area_start() + work_area_offset); }

uint16_t data_area_segment() { return static_cast<uint16_t>(program_psp_segment() + program_image_paragraphs()); }
