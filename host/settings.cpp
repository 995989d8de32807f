// The QTV_* settings: one table row per setting, its reader and its refusal.
#include "host/settings.h"

#include <cstdlib>

namespace {

using virtual_pc::MachineConfig;

bool read_number(const std::string& text, int base, long low, long high, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, base);
    if (*end || v < low || v > high) return false;
    out = v;
    return true;
}

bool read_model(const std::string& text, MachineConfig& config) {
    long n;
    if (!read_number(text, 16, 0, 0xFF, n)) return false;
    config.model = uint8_t(n);
    return true;
}

bool read_memory_kb(const std::string& text, MachineConfig& config) {
    long n;
    if (!read_number(text, 10, 1, 640, n)) return false;
    config.memory_kb = uint16_t(n);
    return true;
}

bool read_numlock(const std::string& text, MachineConfig& config) {
    if (text != "on" && text != "off") return false;
    config.numlock_on = text == "on";
    return true;
}

bool read_display(const std::string& text, MachineConfig& config) {
    if (!virtual_pc::display_profile_known(text)) return false;
    config.display = text;
    return true;
}

struct Setting {
    const char* name;
    bool (*read)(const std::string& text, MachineConfig& config);
    // The refusal: name, ": ", before, the value, after.
    const char* before;
    const char* after;
};

constexpr Setting settings[] = {
    {"QTV_MODEL", read_model, "expected the ROM model byte in hex, 00 to FF (for example FC), not '", "'"},
    {"QTV_MEMORY_KB", read_memory_kb, "expected the conventional memory in KB, 1 to 640, not '", "'"},
    {"QTV_NUMLOCK", read_numlock, "expected 'on' or 'off', not '", "'"},
    {"QTV_DISPLAY", read_display, "unknown display '",
     "'; expected vga, ega, ega-mono, vga-mono, mcga, mcga-mono, cga, mda, hercules or none,"
     " and after vga, ega, mcga, mcga-mono or cga optionally +mda or +hercules"},
};

}  // namespace

bool settings_from_environment(MachineConfig& config, std::string& message) {
    for (const Setting& setting : settings) {
        const char* value = std::getenv(setting.name);
        if (value == nullptr) continue;
        if (!setting.read(value, config)) {
            message = std::string(setting.name) + ": " + setting.before + value + setting.after;
            return false;
        }
    }
    return true;
}
