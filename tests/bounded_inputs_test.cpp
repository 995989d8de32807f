// Inputs and resources with bounds: qtv-screen reads no more than a
// closing-screen file or a page of text can hold; memory that runs out ends
// qtv and qtv-screen with a message and exit code 1, never by an uncaught
// exception; a stack limit below what qtv needs is refused before any file is touched.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

#include "screen/launcher_verdict.h"
#include "shell_command.h"
#include "terminal_pty.h"
#include "virtual_pc_fixture.h"

namespace {

const std::string qtv = std::string(QTV_BINARY_DIR) + "/host/qtv";
const std::string qtv_screen = std::string(QTV_BINARY_DIR) + "/host/qtv-screen";
const std::string game_state = "ABC\r\n 0 \r\n 252 \r\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;  // AddressSanitizer's shadow memory takes no address-space or stack limit
#else
constexpr bool sanitized = false;
#endif

// A whole page at offset 0, then trailing bytes up to `size`.
std::string screen_file_of(size_t size) {
    std::string bytes = {'\xFD', 0, '\xB8', 0, 0, char(4000 & 0xFF), char(4000 >> 8)};
    for (int cell = 0; cell < 2000; ++cell) bytes += "x\x1f";
    bytes.resize(size, '\x1a');
    return bytes;
}

TEST(BoundedInputs, QtvScreenReadsNoMoreThanAFileOrAPageCanHold) {
    TemporaryDirectory directory;
    const size_t largest = screen_file::largest_screen_file;
    EXPECT_EQ(largest, 7u + 65535u);
    write_file("largest.scr", screen_file_of(largest));
    write_file("larger.scr", screen_file_of(largest + 1));
    struct Case {
        const char* command;
        int exit_code;
        std::string says;
    };
    const Case cases[] = {
        {"check largest.scr", 0, "61,535 bytes after the image are not read"},
        {"check larger.scr", 1, "larger.scr: more than 65542 bytes, more than a closing-screen file can hold"},
        {"check /dev/zero", 1, "/dev/zero: more than 65542 bytes, more than a closing-screen file can hold"},
        {"png /dev/zero out.png", 1, "more than 65542 bytes"},
        {"check - </dev/zero", 1, "-: more than 1048576 bytes, more than a page of text can hold"},
        {"make /dev/zero out.scr", 1, "/dev/zero: more than 1048576 bytes, more than a page of text can hold"},
    };
    for (const Case& c : cases) {
        ShellResult r = shell("'" + qtv_screen + "' " + c.command);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.command << ": " << r.errors;
        std::string said = c.exit_code == 0 ? r.output : r.errors;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.command << ": " << said;
    }
    EXPECT_FALSE(file_exists("out.scr"));
    EXPECT_FALSE(file_exists("out.png"));
}

struct Sweep {
    int runs = 0, out_of_memory = 0, not_started = 0, whole_runs = 0;
};

// Every address-space limit in [low, high] by step: the program starts and
// says it has run out of memory (exit 1), or does not start at all (the
// loader's exit 127, or a signal before a byte is written), or runs whole.
// An uncaught exception (SIGABRT) or a file touched in vain fails.
Sweep sweep_memory(const std::string& command, int low, int high, int step, const std::string& refusal,
                   const std::function<bool()>& files_as_before, const std::function<bool()>& files_whole,
                   const std::function<void()>& reset) {
    Sweep s;
    for (int kib = low; kib <= high; kib += step) {
        SCOPED_TRACE(command + " in " + std::to_string(kib) + " KiB");
        reset();
        shell("(ulimit -c 0; ulimit -v " + std::to_string(kib) + "; " + command + " 2>errors); echo $? >status");
        int status = std::stoi(read_file("status"));
        std::string errors = read_file("errors");
        ++s.runs;
        EXPECT_NE(status, 128 + SIGABRT) << "ended by an uncaught exception: " << errors;
        if (errors == refusal) {
            ++s.out_of_memory;
            EXPECT_EQ(status, 1);
            EXPECT_TRUE(files_whole());
        } else if (status == 127 || (status > 128 && errors.empty())) {
            ++s.not_started;
            EXPECT_TRUE(files_as_before());
        } else {
            ++s.whole_runs;
            EXPECT_EQ(status, 0) << errors;
            EXPECT_TRUE(files_whole());
        }
    }
    return s;
}

TEST(BoundedInputs, MemoryThatRunsOutIsAMessageAndExitCode1) {
    if (sanitized) GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
    TemporaryDirectory directory;
    auto state_as_before = [] { return read_file("QTV.DAT") == game_state && !file_exists("QTV.$$$"); };
    // As it was, or rewritten whole: marked or not, padded to its 128 bytes.
    auto state_whole = [] {
        std::string s = read_file("QTV.DAT");
        if (file_exists("QTV.$$$")) return false;
        if (s == game_state) return true;
        for (std::string flag : {"0", "1"}) {
            std::string contents = "ABC\r\n " + flag + " \r\n 252 \r\n";
            if (s == contents + std::string(128 - contents.size(), '\x1a')) return true;
        }
        return false;
    };
    Sweep launcher =
        sweep_memory("COMSPEC=/bin/true exec " + qtv + " </dev/null >/dev/null", 2000, 6000, 100,
                     "qtv: out of memory\n", state_as_before, state_whole, [] { write_file("QTV.DAT", game_state); });
    EXPECT_GT(launcher.out_of_memory, 0);
    EXPECT_GT(launcher.whole_runs, 0);

    write_file("in.txt", "Thanks for playing\n");
    auto nothing_made = [] { return !file_exists("out.scr"); };
    auto made_or_not = [] { return !file_exists("out.scr") || read_file("out.scr").size() == 4007; };
    Sweep made = sweep_memory("exec '" + qtv_screen + "' make in.txt out.scr", 4000, 10000, 250,
                              "qtv-screen: out of memory\n", nothing_made, made_or_not, [] { unlink("out.scr"); });
    EXPECT_GT(made.whole_runs, 0);  // make needs little memory: it may go from not starting to done
    write_file("ok.scr", screen_file_of(4007));
    Sweep checked = sweep_memory("exec '" + qtv_screen + "' check ok.scr", 4000, 10000, 250,
                                 "qtv-screen: out of memory\n", nothing_made, nothing_made, [] { unlink("out.scr"); });
    EXPECT_GT(checked.out_of_memory, 0);
    EXPECT_GT(checked.whole_runs, 0);
}

TEST(BoundedInputs, AStackBelowTheLeastQtvNeedsIsRefusedBeforeAnyFileIsTouched) {
    if (sanitized) GTEST_SKIP() << "AddressSanitizer needs a stack of its own size";
    TemporaryDirectory directory;
    // Not much less: the environment lies on the stack too, and the C
    // library's own start-up fails in a few KiB, before qtv can say anything.
    for (int kib : {24, 128, 255}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        write_file("QTV.DAT", game_state);
        ShellResult r = shell("echo x | (ulimit -s " + std::to_string(kib) + "; COMSPEC=/bin/true exec " + qtv + ")");
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.errors,
                  "qtv: the stack limit (ulimit -s) is " + std::to_string(kib) + " KiB; qtv needs 256 KiB or more\n");
        EXPECT_EQ(read_file("QTV.DAT"), game_state);
    }
    // The least it asks for is enough, through a pipe and in the terminal.
    write_file("QTV.DAT", game_state);
    ShellResult piped = shell("echo x | (ulimit -s 256; COMSPEC=/bin/true exec " + qtv + ")");
    EXPECT_EQ(piped.exit_code, 0) << piped.errors;
    EXPECT_EQ(read_file("QTV.DAT").substr(0, 17), game_state);
    write_file("QTV.DAT", game_state);
    pty_run::Session s;
    ASSERT_TRUE(s.start_function(25, 80, [&]() -> int {
        rlimit least{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_STACK, &least);
        return pty_run::exec_in(directory.path(), {qtv}, {"TERM=xterm-256color", "COMSPEC=/bin/true"});
    }));
    EXPECT_TRUE(s.read_until("continue", 10000)) << s.output;
    s.send(" ");
    ASSERT_TRUE(s.wait_exit(10000));
    EXPECT_EQ(s.exit_code(), 0) << s.output;
    EXPECT_EQ(read_file("QTV.DAT").substr(0, 17), game_state);
}

}  // namespace
