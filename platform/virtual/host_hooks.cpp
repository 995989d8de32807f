// The host's hooks in place for the run under way.
#include "platform/virtual/host_hooks.h"

namespace virtual_pc {

namespace {
const HostHooks none;
const HostHooks* current = &none;
}  // namespace

const HostHooks& host_hooks() { return *current; }

HooksInPlace::HooksInPlace(const HostHooks& hooks) : previous_(current) { current = &hooks; }
HooksInPlace::~HooksInPlace() { current = previous_; }

}  // namespace virtual_pc
