#pragma once
// What the fuzzers share: a game directory of their own, a fresh virtual PC
// for each input, and a check that stops the fuzzer when a property fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/run_launcher.h"
#include "platform/virtual/machine_state.h"

#define REQUIRE(condition)                                                                        \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

inline std::vector<std::string> directory_names() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(dir);
    return names;
}

// The process works in one temporary directory, emptied before each input.
inline void enter_game_directory() {
    static char path[] = "/tmp/qtv-fuzz-XXXXXX";
    static bool entered = false;
    if (!entered) {
        if (!mkdtemp(path) || chdir(path) != 0) std::abort();
        // Gone when the fuzzer ends normally; a failing input is kept by
        // libFuzzer under its artifact prefix, not here.
        std::atexit([] {
            for (auto& n : directory_names()) chmod(n.c_str(), 0644), unlink(n.c_str());
            if (chdir("/") == 0) rmdir(path);
        });
        entered = true;
    }
    DIR* dir = opendir(".");
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(dir);
    for (auto& n : names) {
        chmod(n.c_str(), 0644);
        unlink(n.c_str());
    }
}

inline void write_file(const char* name, const uint8_t* data, size_t size) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline bool read_file(const char* name, std::string& bytes) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A machine made current, with a game that returns at once.
struct Pc {
    Pc() {
        m.end_input();
        m.set_environment({"COMSPEC=C:\\COMMAND.COM"});
        hooks.execute = [](const std::string&, const std::vector<std::string>&) { return 0; };
        virtual_pc::use_machine(&m);
    }
    ~Pc() { virtual_pc::use_machine(nullptr); }
    unsigned open_handles() const {
        unsigned n = 0;
        for (auto& f : state_of(m).files.handles) n += f.descriptor >= 0;
        return n;
    }
    virtual_pc::Machine m;
    virtual_pc::HostHooks hooks;
};

// A text value of the core: a length byte, then the characters.
inline std::vector<uint8_t> text(const char* s) {
    std::vector<uint8_t> t{uint8_t(std::strlen(s))};
    t.insert(t.end(), s, s + std::strlen(s));
    return t;
}

}  // namespace fuzz
