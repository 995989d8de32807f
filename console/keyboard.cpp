// Keys: a key polled through DOS, the shift state, and the (C)ontinue or (S)top? wait.
#include "console/keyboard.h"

#include "console/text_scratch.h"
#include "platform/bios_system.h"
#include "platform/dos_console.h"

Text poll_key() {
    uint8_t* key = text_scratch().key;
    key[0] = 0;
    DirectInput first = dos_direct_console_input();
    if (!first.available) return key;
    key[0] = 1;
    key[1] = first.character;
    if (first.character == 0) {
        // An extended key: its scan code follows at once.
        key[0] = 2;
        key[2] = dos_direct_console_input().character;
    }
    return key;
}

uint16_t read_shift_state() { return bios_read_shift_state(); }

uint8_t wait_for_continue_or_stop() {
    for (;;) {
        uint8_t key = dos_read_key_no_echo();
        if (key == 0) {
            dos_read_key_no_echo();  // the scan code of an extended key
            continue;
        }
        key &= static_cast<uint8_t>(~0x20);  // upper case
        if (key == 'C' || key == 'S') return key;
    }
}
