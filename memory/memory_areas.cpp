// Where the memory areas lie: behind the program's image.
#include "memory/memory_areas.h"

#include "platform/program.h"

static uint16_t data_area_start() { return program_image_paragraphs() * paragraph; }

DataArea& data_area() { return *reinterpret_cast<DataArea*>(program_memory(data_area_start())); }

StringArea& string_area() {
    return *reinterpret_cast<StringArea*>(program_memory(data_area_start() + data_area_paragraphs * paragraph));
}

uint8_t* work_area() { return program_memory(data_area_start() + work_area_offset); }
