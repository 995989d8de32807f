// The fault sweep on the real program: strace records the system calls of a
// clean run; then, run by run, one of them fails with an error the system
// can give, once or from then on. Whatever the run then does, QTV.DAT is
// never doubled, cut or mixed: it holds what it held before, or the whole
// contents of a rewrite. By a replace, and in place (DOS 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell_command.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string original = "ABC\r\n 0 \r\n 252 \r\n";
const std::string closing_image = std::string{'\xFD', 0, 0, 0, 0, 2, 0} + "!\x07";

std::string rewritten(char flag) {
    std::string s = "ABC\r\n 1 \r\n 252 \r\n" + std::string(111, '\x1A');
    s[6] = flag;
    return s;
}

// The calls that touch files, with the errors each is made to give.
const std::map<std::string, std::vector<std::string>> swept = {
    {"openat", {"EIO"}},     {"openat2", {"EIO"}},    {"newfstatat", {"EIO"}},      {"fstat", {"EIO"}},
    {"faccessat2", {"EIO"}}, {"read", {"EIO"}},       {"write", {"EIO", "ENOSPC"}}, {"lseek", {"EIO", "EINVAL"}},
    {"ftruncate", {"EIO"}},  {"fsync", {"EIO"}},      {"flock", {"EIO"}},           {"fchmod", {"EIO"}},
    {"fchown", {"EIO"}},     {"flistxattr", {"EIO"}}, {"fgetxattr", {"EIO"}},       {"fsetxattr", {"EIO"}},
    {"renameat", {"EIO"}},   {"unlinkat", {"EIO"}},   {"getdents64", {"EIO"}},      {"readlink", {"EIO"}},
    {"close", {"EIO"}},      {"fcntl", {"EIO"}},
};

std::string trace_list() {
    std::string list;
    for (const auto& [call, errors] : swept) list += (list.empty() ? "" : ",") + call;
    return list;
}

// One run of qtv in a fresh game directory under strace, with the given
// injection ("" for none); the log of the calls where asked.
struct Outcome {
    int exit_code = -1;
    std::string dat, scr;
    std::map<std::string, unsigned> counts;
};

Outcome run_traced(const std::string& settings, const std::string& inject, bool count) {
    TemporaryDirectory directory;
    write_file("QTV.DAT", original);
    write_file("QTV.SCR", closing_image);
    std::string log = directory.path() + ".strace";
    std::string line = "echo x | " + settings + " COMSPEC=/bin/true timeout 30 strace -qq -o " +
                       (count ? log : std::string("/dev/null")) + " -e trace=" + trace_list() +
                       (inject.empty() ? "" : " -e inject=" + inject) + " " + qtv + " >/dev/null 2>&1";
    Outcome o;
    o.exit_code = shell(line).exit_code;
    o.dat = file_exists("QTV.DAT") ? read_file("QTV.DAT") : "(missing)";
    o.scr = read_file("QTV.SCR");
    if (count) {
        std::istringstream calls(read_file(log));
        for (std::string call; std::getline(calls, call);)
            if (size_t paren = call.find('('); paren != std::string::npos) ++o.counts[call.substr(0, paren)];
        std::remove(log.c_str());
    }
    return o;
}

struct Mode {
    const char* name;
    const char* settings;
};

class HostFaultSweep : public ::testing::TestWithParam<Mode> {};

TEST_P(HostFaultSweep, QtvDatIsNeverDoubledCutOrMixed) {
    if (shell("command -v strace >/dev/null").exit_code != 0) FAIL() << "strace is missing: install it with make deps";
    const Mode& mode = GetParam();
    Outcome clean = run_traced(mode.settings, "", true);
    ASSERT_EQ(clean.exit_code, 0);
    ASSERT_EQ(clean.dat, rewritten('0'));
    ASSERT_GT(clean.counts["fsync"], 0u) << "strace saw the run's calls";
    if (*mode.settings) {
        ASSERT_GT(clean.counts["lseek"], 0u) << "the rewrite in place seeks";
        ASSERT_GT(clean.counts["ftruncate"], 0u) << "and cuts";
    }

    unsigned runs = 0, calls = 0, kinds = 0, exit_zero = 0, unchanged = 0, first = 0, second = 0;
    for (const auto& [call, errors] : swept) {
        unsigned n = clean.counts[call];
        if (n == 0) continue;
        ++kinds;
        calls += n;
        for (unsigned nth = 1; nth <= n; ++nth)
            for (const std::string& error : errors)
                for (bool stays : {false, true}) {
                    std::string inject = call + ":error=" + error + ":when=" + std::to_string(nth) + (stays ? "+" : "");
                    SCOPED_TRACE(inject);
                    Outcome o = run_traced(mode.settings, inject, false);
                    ++runs;
                    EXPECT_TRUE(o.exit_code >= 0 && o.exit_code <= 2) << "exit " << o.exit_code;
                    EXPECT_EQ(o.scr, closing_image);
                    bool whole = o.dat == original || o.dat == rewritten('1') || o.dat == rewritten('0');
                    EXPECT_TRUE(whole) << "QTV.DAT: " << ::testing::PrintToString(o.dat);
                    exit_zero += o.exit_code == 0;
                    unchanged += o.dat == original;
                    first += o.dat == rewritten('1');
                    second += o.dat == rewritten('0');
                }
    }
    std::printf(
        "host fault sweep, %s: %u system calls of %u kinds in a clean run, %u runs with one failing once or "
        "from then on: QTV.DAT as before in %u, as the first rewrite left it in %u, as the second in %u, "
        "otherwise in %u; %u ended with exit 0\n",
        mode.name, calls, kinds, runs, unchanged, first, second, runs - unchanged - first - second, exit_zero);
}

INSTANTIATE_TEST_SUITE_P(Paths, HostFaultSweep,
                         ::testing::Values(Mode{"replace", ""}, Mode{"in place (DOS 2)", "QTV_DOS_VERSION=2"}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Replace" : "InPlaceDos2"); });

}  // namespace
