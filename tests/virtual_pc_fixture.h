// A virtual PC for one test, optionally in a fresh temporary game directory.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/run_launcher.h"
#include "platform/pc_addresses.h"
#include "platform/virtual/machine.h"
#include "platform/virtual/test_interface.h"

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        char pattern[] = "/tmp/qtv-test-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();  // no directory of its own: the test must not touch the current one
        }
        path_ = pattern;
        char here[PATH_MAX];
        previous_ = getcwd(here, sizeof here);
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~TemporaryDirectory() {
        if (chdir(previous_.c_str()) != 0) std::abort();
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

// A row of the visible text page, its characters as bytes.
inline std::string row_text(const virtual_pc::Machine& m, int row) {
    std::string s;
    for (int column = 0; column < int(text_columns); ++column) s.push_back(char(m.cell_character(row, column)));
    return s;
}

// A machine made current for the backend; keys end in a break once used up.
struct VirtualPc {
    explicit VirtualPc(const virtual_pc::MachineConfig& config = {}) : m(config), in_place(hooks) {
        virtual_pc::use_machine(&m);
        m.end_input();
        m.set_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"});
        hooks.execute = [this](const std::string& path, const std::vector<std::string>& args) {
            children.push_back({path, args});
            return 0;
        };
    }
    ~VirtualPc() { virtual_pc::use_machine(nullptr); }

    void type(const std::string& keys) { m.push_keys(reinterpret_cast<const uint8_t*>(keys.data()), keys.size()); }
    int run() { return run_launcher(m, hooks); }

    struct Child {
        std::string path;
        std::vector<std::string> args;
    };
    virtual_pc::TestMachine m;
    // In place for direct calls of the services too, not only for run().
    virtual_pc::HostHooks hooks;
    virtual_pc::HooksInPlace in_place;
    std::vector<Child> children;
};

#include "lifecycle/start_up.h"

// The core's memory laid out and zeroed, as start-up leaves it, without running the sequence.
inline void prepare_core() { ASSERT_TRUE(set_up_state()); }
