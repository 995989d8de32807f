// The break and divide-error handlers.
#include "lifecycle/handlers.h"

#include "console/keyboard.h"
#include "console/text_console.h"
#include "lifecycle/exit_path.h"
#include "memory/memory_areas.h"

void break_handler() { end_program(); }

void divide_error_handler() {
    static constexpr Literal message = Literal{"Division by zero error"};
    static constexpr Literal question = Literal{"(C)ontinue or (S)top?"};
    FileTable& files = data_area().files;
    uint8_t destination = files.output_destination;
    files.output_destination = 0;  // always on the screen
    print_text(message.bytes);
    new_line();
    print_text(question.bytes);
    new_line();
    files.output_destination = destination;
    if (wait_for_continue_or_stop() == 'S') end_program();
}
