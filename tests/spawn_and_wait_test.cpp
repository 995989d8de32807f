// The virtual DOS's own load-and-execute: a host process run and waited for,
// with the virtual environment, and a program that cannot run reported as
// a shell reports it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/virtual/machine_state.h"
#include "tests/terminal_pty.h"

namespace {

struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int exit_code;
};

TEST(SpawnAndWait, GivesTheChildsWaitStatus) {
    std::string dir = pty_run::make_temporary_directory("qtv-spawn-");
    ASSERT_FALSE(dir.empty());
    pty_run::write_text_file(dir + "/not-executable", "#!/bin/sh\nexit 0\n");
    pty_run::write_text_file(dir + "/bad-interpreter", "#!/nonexistent/sh\nexit 0\n");
    chmod((dir + "/bad-interpreter").c_str(), 0755);
    const Case cases[] = {
        {"a clean exit", "/bin/sh", {"-c", "exit 0"}, {}, 0},
        {"its own exit code", "/bin/sh", {"-c", "exit 3"}, {}, 3},
        {"the arguments one by one", "/bin/sh", {"-c", "test $# = 2", "zero", "one", "two"}, {}, 0},
        {"the virtual environment, nothing else",
         "/bin/sh",
         {"-c", "test \"$GAME\" = KLEP1 && test -z \"$HOME\""},
         {"GAME=KLEP1"},
         0},
        {"a missing program", dir + "/missing", {}, {}, 127},
        {"a file that may not be run", dir + "/not-executable", {}, {}, 127},
        {"a script whose interpreter is missing", dir + "/bad-interpreter", {}, {}, 127},
        {"a directory", dir, {}, {}, 127},
    };
    for (const Case& c : cases) {
        int status = virtual_pc::spawn_and_wait(c.path, c.args, c.environment);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": status " << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.what;
    }
    pty_run::remove_directory(dir);
}

TEST(SpawnAndWait, AChildEndedByASignalSaysSo) {
    int status = virtual_pc::spawn_and_wait("/bin/sh", {"-c", "kill -TERM $$"}, {});
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
