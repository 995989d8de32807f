// Locales of other character sets for the tests, made with localedef into a
// directory of their own (LOCPATH), so no system locale is needed or touched.
#pragma once
#include <cstdlib>
#include <string>

#include "tests/terminal_pty.h"

namespace test_locales {

// A directory holding en_US.ISO-8859-1 and ru_RU.KOI8-R; empty when
// localedef or its sources (Debian's locales package) are missing.
class Locales {
public:
    Locales() : dir_(pty_run::make_temporary_directory("qtv-locales-")) {
        if (dir_.empty()) return;
        for (const char* made : {"-f ISO-8859-1 -i en_US en_US.ISO-8859-1", "-f KOI8-R -i ru_RU ru_RU.KOI8-R"}) {
            std::string m = made;
            std::string name = m.substr(m.rfind(' ') + 1);
            std::string command =
                "localedef " + m.substr(0, m.rfind(' ')) + " '" + dir_ + "/" + name + "' >/dev/null 2>&1";
            // localedef warns (exit 1) on some sources, yet writes the locale.
            std::system(command.c_str());
            if (access((dir_ + "/" + name + "/LC_CTYPE").c_str(), R_OK) != 0) ready_ = false;
        }
    }
    ~Locales() { pty_run::remove_directory(dir_); }
    Locales(const Locales&) = delete;
    Locales& operator=(const Locales&) = delete;

    bool ready() const { return !dir_.empty() && ready_; }
    std::string locpath() const { return "LOCPATH=" + dir_; }

private:
    std::string dir_;
    bool ready_ = true;
};

}  // namespace test_locales
