// One benchmark figure per line, with its target and met or NOT MET.
#pragma once
#include <cstdio>
#include <string>

inline void print_figure(const std::string& figure, const std::string& value, const std::string& target, bool met) {
    std::printf("%-58s %-22s target %-12s %s\n", (figure + ":").c_str(), value.c_str(), target.c_str(),
                met ? "met" : "NOT MET");
}

// A figure without a target of its own, shown for what the others are measured against.
inline void print_figure(const std::string& figure, const std::string& value) {
    std::printf("%-58s %-22s (no target)\n", (figure + ":").c_str(), value.c_str());
}

inline std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
