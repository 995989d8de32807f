// manual-pages DIR: writes qtv.1, qtv-screen.1 and qtv-command.1 into DIR from the facts
// that --help prints, so the two never disagree.
#include <cstdio>
#include <fstream>
#include <string>

#include "host/command_usage.h"
#include "host/screen_usage.h"
#include "host/usage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: manual-pages DIR\n", stderr);
        return 2;
    }
    const manual::Page* pages[] = {&qtv_manual(), &qtv_screen_manual(), &qtv_command_manual()};
    for (const manual::Page* page : pages) {
        std::string path = std::string(argv[1]) + "/" + page->name + ".1";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << manual::manual_page(*page, qtv_version);
        if (!out.flush()) {
            std::fprintf(stderr, "manual-pages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
