// The break and divide-error handlers.
#include "lifecycle/handlers.h"

#include "console/keyboard.h"
#include "console/text_console.h"
#include "files/file_slot.h"
#include "lifecycle/error_report.h"
#include "lifecycle/exit_path.h"

void break_handler() { end_program(); }

void divide_error_handler() {
    static constexpr Literal message = Literal{"Division by zero error"};
    FileTable& files = file_table();
    uint8_t destination = files.output_destination;
    files.output_destination = 0;  // always on the screen
    print_text(message.bytes);
    new_line();
    files.output_destination = destination;
    ask_continue_or_stop();
}
