// The launcher run on a virtual PC: start-up, until DOS's terminate ends it.
#include "lifecycle/start_up.h"
#include "platform/virtual/machine.h"

namespace virtual_pc {

int run_launcher(Machine& m) {
    use_machine(&m);
    m.write_environment_block();
    try {
        start_up();
    } catch (const ProgramTerminated& t) {
        return t.exit_code;
    }
    return -1;  // start_up never returns
}

}  // namespace virtual_pc
