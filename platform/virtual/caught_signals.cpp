// The set of caught signals, as the host notes it.
#include "platform/virtual/caught_signals.h"

namespace {

sigset_t caught = [] {
    sigset_t none;
    sigemptyset(&none);
    return none;
}();

}  // namespace

namespace virtual_pc::caught_signals {

void note(int number, bool is_caught) {
    if (is_caught) sigaddset(&caught, number);
    else sigdelset(&caught, number);
}

const sigset_t& all() { return caught; }

}  // namespace virtual_pc::caught_signals
