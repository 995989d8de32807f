// What the DOS test programs share: files, the command tail, far copies.
#pragma once
#include <stdint.h>

#include "platform/machine.h"
#include "platform/pc/registers.h"
#include "platform/pc_addresses.h"

// Ends the program with the exit code (INT 21h AH=4Ch).
extern "C" [[noreturn]] __attribute__((regparm(3))) void tool_exit(uint8_t code);

namespace tool {

constexpr uint16_t psp_tail = 0x80;

// A near pointer into the PSP, hidden from the compiler's bounds checks.
inline const uint8_t* psp_bytes(uint16_t offset) {
    uintptr_t at = offset;
    asm("" : "+r"(at));
    return reinterpret_cast<const uint8_t*>(at);
}

inline Registers& dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return call(interrupt::dos, ax, bx, cx, dx);
}

// Opens the file for writing at its end, creating it when it is missing; 0 on failure.
inline uint16_t open_for_append(const char* name) {
    Registers& r = dos(0x3D02, 0, 0, near_offset(name));
    if (carry(r)) {
        dos(0x3C00, 0, 0, near_offset(name));  // the same register set, refilled
        if (carry(r)) return 0;
    }
    uint16_t handle = r.ax;
    dos(0x4202, handle, 0, 0);  // to the end
    return handle;
}

inline void write_far(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    prepare(0x4000, handle, count, offset).ds = segment;
    issue(interrupt::dos);
}
inline void write(uint16_t handle, const void* data, uint16_t count) {
    write_far(handle, program_segment(), near_offset(data), count);
}
inline void close(uint16_t handle) { dos(0x3E00, handle); }

// The command tail split at spaces: next_word copies one word, zero-terminated.
struct Tail {
    uint8_t at = 1;
    bool next_word(char* word, uint8_t capacity) {
        const uint8_t* tail = psp_bytes(psp_tail);
        uint8_t end = static_cast<uint8_t>(tail[0] + 1);
        while (at < end && tail[at] == ' ') ++at;
        uint8_t n = 0;
        while (at < end && tail[at] != ' ' && tail[at] != '\r' && n + 1 < capacity) word[n++] = char(tail[at++]);
        word[n] = 0;
        return n != 0;
    }
    // The rest of the tail from the current position, with its leading space.
    const uint8_t* rest() const { return psp_bytes(psp_tail) + at; }
    uint8_t rest_length() const {
        const uint8_t* tail = psp_bytes(psp_tail);
        return at <= tail[0] ? static_cast<uint8_t>(tail[0] + 1 - at) : 0;
    }
};

struct __attribute__((packed)) ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

// Runs the program as a child (INT 21h AX=4B00h) with the rest of our tail as
// its tail and a copy of our environment; true when DOS started it.
inline bool run_child(const char* program, const Tail& tail) {
    static uint8_t child_tail[128];
    static uint8_t fcb[16];
    static ExecBlock block;
    uint8_t length = tail.rest_length();
    const uint8_t* rest = tail.rest();
    uint8_t n = 0;
    while (n < length && rest[n] != '\r' && n < 126) {
        child_tail[1 + n] = rest[n];
        ++n;
    }
    child_tail[0] = n;
    child_tail[1 + n] = '\r';
    uint16_t segment = program_segment();
    block = {0, near_offset(child_tail), segment, near_offset(fcb), segment, near_offset(fcb), segment};
    Registers& r = prepare(0x4B00, near_offset(&block), 0, near_offset(program));
    issue(interrupt::dos);
    return !carry(r);
}

inline uint16_t hex_value(const char* text) {
    uint16_t value = 0;
    for (; *text; ++text) {
        char c = *text;
        uint8_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
        value = static_cast<uint16_t>(value << 4 | (digit & 15));
    }
    return value;
}

}  // namespace tool
