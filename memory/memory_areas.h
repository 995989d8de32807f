// The launcher's memory: every record of the run lives in these areas,
// laid out once at start-up behind the code and literals.
#pragma once
#include <stdint.h>
#include "console/console_state.h"
#include "console/display_state.h"
#include "console/text_scratch.h"
#include "files/error_state.h"
#include "files/file_slot.h"
#include "launcher/variables.h"
#include "lifecycle/program_state.h"

constexpr uint16_t paragraph = 16;
constexpr uint16_t data_area_paragraphs = 92;  // 1,469 bytes used
constexpr uint16_t data_area_bytes = 1469;
constexpr uint16_t string_area_paragraphs = 48;  // three text variables
constexpr uint16_t work_area_paragraphs = 870;   // 13,920 bytes
constexpr uint16_t work_area_bytes = 13920;
constexpr uint16_t stack_paragraphs = 96;    // 1,536 bytes
constexpr uint16_t reserve_paragraphs = 65;  // 1,040 bytes above the stack
constexpr uint16_t work_area_offset = (data_area_paragraphs + string_area_paragraphs) * paragraph;
static_assert(work_area_offset == 0x08C0, "the work area lies 8Ch paragraphs above the data area");
constexpr uint16_t stack_offset = work_area_offset + work_area_paragraphs * paragraph;
constexpr uint16_t stack_top_offset = stack_offset + stack_paragraphs * paragraph;

struct DataArea {
    DisplayState display;
    ConsoleState console;
    ErrorState error;
    FileTable files;
    TextScratch texts;
    ProgramState program;
    RunScratch run;
    LauncherVariables variables;
};
static_assert(sizeof(DataArea) <= data_area_bytes, "the data area is 1,469 bytes");

struct StringArea {
    uint8_t scratch_text[256];
    uint8_t first_line[256];
    uint8_t signature_text[256];
};
static_assert(sizeof(StringArea) == string_area_paragraphs * paragraph, "three text variables");

DataArea& data_area();
StringArea& string_area();
uint8_t* work_area();
