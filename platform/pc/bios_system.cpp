// INT 12h, 15h and 16h on the real BIOS.
#include "platform/bios_system.h"

#include "platform/pc/registers.h"

namespace {
constexpr uint8_t configuration_request = 0xC0;   // INT 15h
constexpr uint16_t shift_state_request = 0x0202;  // INT 16h AH=02h, AL=02h as well
}  // namespace

ConfigurationTable bios_read_configuration_table() {
    Registers& r = call(interrupt::system, high(configuration_request));
    return {r.ah, {r.bx, r.es}};
}

uint16_t bios_read_memory_size() { return call(interrupt::memory_size, 0).ax; }

uint16_t bios_read_shift_state() { return call(interrupt::keyboard, shift_state_request).ax; }
