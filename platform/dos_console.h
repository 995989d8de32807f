// DOS console input, INT 21h: the two key reads the core uses and what they promise.
#pragma once
#include <stdint.h>

struct DirectInput {
    bool available;     // zero flag clear
    uint8_t character;  // AL
};

// AH=06h DL=FFh: a key if one is waiting, without waiting, echo or break
// check. An extended key comes as 0, then its scan code at the next call.
DirectInput dos_direct_console_input();

// AH=07h: waits for a key, no echo. An extended key comes as 0, then the scan
// code. Returns only with a key: where none can ever come (the virtual PC's
// input has ended) or on Ctrl-Break, the run ends through INT 23h instead.
uint8_t dos_read_key_no_echo();
