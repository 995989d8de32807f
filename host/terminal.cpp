// (Stand-in until the terminal front-end lands: runs as with piped input.)
#include "host/terminal.h"

#include <unistd.h>

int run_in_terminal(virtual_pc::Machine& m) {
    m.refill_keys = [&m](bool) {
        unsigned char c;
        if (read(0, &c, 1) == 1) m.keys.push_back(c);
        else m.input_ended = true;
    };
    return virtual_pc::run_launcher(m);
}
