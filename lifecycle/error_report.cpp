// The default error report: the error's words, the file number and (C)ontinue or (S)top?.
#include "lifecycle/error_report.h"

#include "console/keyboard.h"
#include "console/text_console.h"
#include "files/error_trap.h"
#include "files/file_slot.h"
#include "lifecycle/exit_path.h"

namespace {

constexpr uint8_t last_code = error_fatal_network;

// The words of every code, 0 to 17, as length-prefixed texts in code order.
constexpr uint8_t words_table[] =
    "\x02"
    "No"
    "\x0B"
    "End of File"
    "\x09"
    "Disk Full"
    "\x0E"
    "File Not Found"
    "\x0D"
    "File Not Open"
    "\x0D"
    "Bad File Name"
    "\x0F"
    "Bad File Number"
    "\x0A"
    "Write Only"
    "\x09"
    "Read Only"
    "\x08"
    "Position"
    "\x04"
    "Disk"
    "\x04"
    "Path"
    "\x11"
    "Memory Allocation"
    "\x0D"
    "Denied Access"
    "\x11"
    "File Already Open"
    "\x0E"
    "DOS File Limit"
    "\x12"
    "Cannot Create LOCK"
    "\x1A"
    "Fatal Network (R/W/UNLOCK)";

consteval bool table_holds_every_code() {
    unsigned at = 0;
    for (unsigned code = 0; code <= last_code; ++code) at += 1 + words_table[at];
    return at == sizeof words_table - 1;  // the literal's own terminator
}
static_assert(table_holds_every_code(), "one text per code, 0 to 17");

constexpr Literal error_suffix = Literal{" Error"};
constexpr Literal file_part = Literal{" in File #"};
constexpr Literal question = Literal{"(C)ontinue or (S)top?"};
constexpr uint8_t stop_key = 'S';

}  // namespace

Text error_words(uint8_t code) {
    if (code > last_code) code = error_none;
    const uint8_t* words = words_table;
    for (; code != 0; --code) words += 1 + words[0];
    return words;
}

void default_error_report() {
    FileTable& files = file_table();
    uint8_t destination = files.output_destination;
    files.output_destination = 0;

    print_text(error_words(error_state().code));
    print_text(error_suffix.bytes);
    uint8_t file = error_state().file;
    if (file != 0) {
        print_text(file_part.bytes);
        output_character(uint8_t('0' + file / 100));
        output_character(uint8_t('0' + file / 10 % 10));
        output_character(uint8_t('0' + file % 10));
    }
    new_line();
    error_state().code = error_none;
    error_state().file = 0;
    files.output_destination = destination;
    ask_continue_or_stop();
}

void ask_continue_or_stop() {
    FileTable& files = file_table();
    uint8_t destination = files.output_destination;
    files.output_destination = 0;
    print_text(question.bytes);
    new_line();
    files.output_destination = destination;
    if (wait_for_continue_or_stop() == stop_key) end_program();
}
