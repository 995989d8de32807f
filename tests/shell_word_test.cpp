// The commands the messages offer are copied into a shell: each word must
// come back from the shell as the name it was made of.
#include <gtest/gtest.h>

#include <string>

#include "host/shell_word.h"
#include "shell_command.h"

namespace {

TEST(ShellWord, EveryNameComesBackFromTheShellAsItWas) {
    const struct {
        std::string name;
        bool backslash_free;  // printed lines double a backslash, so none where it can be helped
    } cases[] = {
        {"/usr/share/games/klep", true},
        {"/home/a b/game", true},
        {"/home/it's", true},
        {"/tmp/100% done", true},
        {"/tmp/für ü", true},
        {"/tmp/a \"q\" b", false},
        {"/tmp/$HOME", false},
        {"/tmp/back\\slash", false},
        {"/tmp/`date`", false},
        {"/tmp/a!b", false},
        {"-x", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string word = shell_word(c.name);
        EXPECT_EQ(shell("printf %s " + word).output, c.name) << word;
        if (c.backslash_free) {
            EXPECT_EQ(word.find('\\'), std::string::npos) << word;
        }
    }
}

}  // namespace
