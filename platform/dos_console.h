// DOS console input, INT 21h.
#pragma once
#include <stdint.h>

struct DirectInput {
    bool available;     // zero flag clear
    uint8_t character;  // AL
};

DirectInput dos_direct_console_input();  // AH=06h DL=FFh: no wait, no echo, no break check
uint8_t dos_read_key_no_echo();          // AH=07h: waits, no echo
