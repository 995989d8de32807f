// The QTV_* settings: one table row per setting, its reader and its refusal.
#include "host/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

using virtual_pc::MachineConfig;

// Values are read without regard to case.
std::string lower_case(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A digit first: strtol would also take a sign and blanks.
bool read_number(const std::string& text, int base, long low, long high, long& out) {
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, base);
    if (*end || v < low || v > high) return false;
    out = v;
    return true;
}

// Hex digits alone, as the help shows it: strtol would take 0x10 as 10h.
bool read_model(const std::string& text, MachineConfig& config) {
    long n;
    if (text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uint8_t(c)); }) ||
        !read_number(text, 16, 0, 0xFF, n))
        return false;
    config.model = uint8_t(n);
    return true;
}

bool read_memory_kb(const std::string& text, MachineConfig& config) {
    long n;
    if (!read_number(text, 10, 1, 640, n)) return false;
    config.memory_kb = uint16_t(n);
    return true;
}

// major.minor as DOS's VER shows it (2.11, 3.30, 5.0) or the major alone;
// from DOS 2 on, which has file handles. The minor is checked and left
// out: the launcher asks DOS for the major version only.
bool read_dos_version(const std::string& text, MachineConfig& config) {
    size_t dot = text.find('.');
    long major, minor;
    if (!read_number(text.substr(0, dot), 10, 2, 9, major)) return false;
    if (dot != std::string::npos && (text.size() - dot > 3 || !read_number(text.substr(dot + 1), 10, 0, 99, minor)))
        return false;
    config.dos_version_major = uint8_t(major);
    return true;
}

bool read_numlock(const std::string& text, MachineConfig& config) {
    std::string value = lower_case(text);
    if (value != "on" && value != "off") return false;
    config.numlock_on = value == "on";
    return true;
}

bool read_display(const std::string& text, MachineConfig& config) {
    std::string name = lower_case(text);
    if (!virtual_pc::display_profile_known(name)) return false;
    config.display = name;
    return true;
}

// The names come from the virtual PC's profiles. Known adapters in a
// combination that no machine has are said to be so, rather than unknown.
std::string explain_display(const std::string& text) {
    std::string name = lower_case(text);
    size_t plus = name.rfind('+');
    std::string base = name.substr(0, plus), second = plus == std::string::npos ? "" : name.substr(plus + 1);
    std::string beside = virtual_pc::display_profile_names(true);
    if ((second == "mda" || second == "hercules") && virtual_pc::display_profile_known(base))
        return "'" + text + "' is no machine: there is no room beside " + base +
               " for a monochrome adapter; +mda and +hercules go beside " + beside + " alone";
    return "unknown display '" + text + "'; expected " + virtual_pc::display_profile_names(false) + ", and after " +
           beside + " optionally +mda or +hercules";
}

struct Setting {
    const char* name;
    bool (*read)(const std::string& text, MachineConfig& config);
    // The refusal: name, ": ", before, the value, after; or what explain says, when it says something.
    const char* before;
    const char* after;
    std::string (*explain)(const std::string& text) = nullptr;
};

constexpr Setting settings[] = {
    {"QTV_MODEL", read_model, "expected the ROM model byte as two hex digits, 00 to FF (for example FC), not '", "'"},
    {"QTV_MEMORY_KB", read_memory_kb, "expected the conventional memory in KB, 1 to 640, not '", "'"},
    {"QTV_NUMLOCK", read_numlock, "expected 'on' or 'off', not '", "'"},
    {"QTV_DOS_VERSION", read_dos_version, "expected the DOS version, 2.0 to 9.99 (for example 3.30), not '", "'"},
    {"QTV_DISPLAY", read_display, "", "", explain_display},
};

}  // namespace

std::vector<std::string> setting_names() {
    std::vector<std::string> names;
    for (const Setting& setting : settings) names.emplace_back(setting.name);
    names.emplace_back(screenshot_setting);
    names.emplace_back(comspec_setting);
    for (const char* name : display_settings) names.emplace_back(name);
    names.emplace_back(reason_channel_setting);
    return names;
}

bool settings_from_environment(MachineConfig& config, std::string& message) {
    for (const Setting& setting : settings) {
        const char* value = std::getenv(setting.name);
        if (value == nullptr) continue;
        if (!setting.read(value, config)) {
            std::string why = setting.explain ? setting.explain(value) : std::string();
            if (why.empty()) why = setting.before + std::string(value) + setting.after;
            message = std::string(setting.name) + ": " + why;
            return false;
        }
    }
    return true;
}
