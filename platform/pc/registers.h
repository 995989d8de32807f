// The one way into the BIOS and DOS: a register set in, the same set out.
#pragma once
#include <stdint.h>

#define QTV_REGISTER(name)            \
    union {                           \
        uint32_t e##name##x;          \
        uint16_t name##x;             \
        struct {                      \
            uint8_t name##l, name##h; \
        };                            \
    }

struct Registers {
    QTV_REGISTER(a);
    QTV_REGISTER(b);
    QTV_REGISTER(c);
    QTV_REGISTER(d);
    union {
        uint32_t esi;
        uint16_t si;
    };
    union {
        uint32_t edi;
        uint16_t di;
    };
    uint32_t ebp;
    uint16_t ds;
    uint16_t es;
    uint16_t flags;  // out only
};
#undef QTV_REGISTER
static_assert(__builtin_offsetof(Registers, ds) == 28 && __builtin_offsetof(Registers, flags) == 32,
              "the call's assembly knows this layout");

constexpr uint16_t carry_flag = 0x0001;
constexpr uint16_t zero_flag = 0x0040;

// Loads every register of `registers`, sets the carry flag, issues INT
// number and stores every register back, flags included. A service that
// reports failure by the carry clears it when it succeeds; one that does
// nothing (an old DOS that knows no such function) is seen failing. Whatever it does not return (upper halves,
// FS, GS, the caller's flags) comes back as it was; SS:SP is restored from
// code-segment variables, as DOS 2 loses it across load-and-execute.
extern "C" __attribute__((regparm(3))) void interrupt_call(uint8_t number, Registers& registers);

// The program's segment: CS = DS = ES = SS = PSP in a .COM.
inline uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline uint16_t near_offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// The register set of the platform's calls. One set serves every call: the
// handlers only ever interrupt the core, never a call in progress that they
// would return to.
Registers& prepare(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);  // DS = ES = program
Registers& issue(uint8_t number);  // the prepared set, as the interrupt left it
inline Registers& call(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    prepare(ax, bx, cx, dx);
    return issue(number);
}
inline bool carry(const Registers& r) { return (r.flags & carry_flag) != 0; }

inline uint16_t high(uint8_t ah) { return static_cast<uint16_t>(ah << 8); }
inline uint16_t pair(uint8_t h, uint8_t l) { return static_cast<uint16_t>(h << 8 | l); }

namespace interrupt {
constexpr uint8_t video = 0x10;
constexpr uint8_t memory_size = 0x12;
constexpr uint8_t system = 0x15;
constexpr uint8_t keyboard = 0x16;
constexpr uint8_t dos = 0x21;
constexpr uint8_t multiplex = 0x2F;
}  // namespace interrupt
