// What the host lends the virtual PC for a run: where keys come from, the
// terminal around a child, and how a child runs. A front-end makes them for
// one run; they are in place only while it lasts, since they point into it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace virtual_pc {

struct HostHooks {
    // Called when a read finds no key: may add keys (the terminal), or wait for them.
    std::function<void(bool wait)> refill_keys;
    // Called before the child takes the terminal and after it gives it back.
    std::function<void(bool child_running)> child_hook;
    // Load-and-execute: runs the host program; without one, spawn_and_wait.
    std::function<int(const std::string& path, const std::vector<std::string>& args)> execute;
};

const HostHooks& host_hooks();  // those in place, else none

// Puts hooks in place for a scope, and the previous ones back on every way out.
class HooksInPlace {
public:
    explicit HooksInPlace(const HostHooks& hooks);
    ~HooksInPlace();
    HooksInPlace(const HooksInPlace&) = delete;
    HooksInPlace& operator=(const HooksInPlace&) = delete;

private:
    const HostHooks* previous_;
};

}  // namespace virtual_pc
