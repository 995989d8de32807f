// DOS console input, INT 21h: the two key reads the core uses and what they promise.
#pragma once
#include <stdint.h>

struct DirectInput {
    bool available;     // zero flag clear
    uint8_t character;  // AL
};

// AH=06h DL=FFh: a key if one is waiting, without echo. An extended key
// comes as 0, then its scan code at the next call. With no key waiting,
// DOS returns at once with none, and the PC backend then rests until the
// next interrupt (the time slice released to a multitasker, else HLT), so a
// waiting title costs the machine nothing; the virtual PC instead waits until
// the host gives keys, and may still return with none (a signal came). A caller
// polls until a key comes, and so gets the same either way. Neither backend
// looks for Ctrl-C here, but the virtual PC takes a Ctrl-Break that came
// meanwhile, and where no key can ever come (its input has ended) the run
// ends through INT 23h, as in dos_read_key_no_echo.
DirectInput dos_direct_console_input();

// AH=07h: waits for a key, no echo. An extended key comes as 0, then the scan
// code. Returns only with a key: where none can ever come (the virtual PC's
// input has ended) or on Ctrl-Break, the run ends through INT 23h instead.
uint8_t dos_read_key_no_echo();
