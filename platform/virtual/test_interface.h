// The virtual PC's test interface: the layer the tests put around its
// services, with the record of platform calls, as data, and the faults a
// test injects. Linked into the tests alone.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/machine_state.h"
#include "platform/virtual/service_seam.h"

namespace virtual_pc {

const char* call_name(Call call);
// Whether a test can make the call fail: the INT 21h file services.
bool can_fail(Call call);

// One platform call. Arguments are the function's, in its order (a far
// address as segment, then offset); names are the DOS file names it was
// given, or the program and its command tail. result is what it returned:
// AX for a DOS service, else its value (several packed, the first in the
// highest byte); 0 for a call that gives nothing back, and for one that
// never returned.
struct PlatformCall {
    Call call{};
    std::vector<uint32_t> arguments{};
    std::vector<std::string> names{};
    bool carry = false;  // the DOS service refused, with the error in result
    uint32_t result = 0;

    bool operator==(const PlatformCall&) const = default;
};

// Shown by GoogleTest when a check fails.
void PrintTo(const PlatformCall& call, std::ostream* out);

class TestInterface final : public ServiceObserver {
public:
    // The record; a test that reads none turns it off.
    bool record_calls = true;
    const std::vector<PlatformCall>& calls() const { return calls_; }
    // The recorded calls of one kind, in order.
    std::vector<PlatformCall> calls_of(Call call) const;
    size_t count(Call call) const;
    // The calls of the given kinds, in order, as they were asked for: what
    // they gave back left out, so that a test states only the request.
    std::vector<PlatformCall> requests(std::initializer_list<Call> kinds) const;
    void clear_calls() { calls_.clear(); }

    // Fault injection. The nth use of the file service `call` from now on (1:
    // the next one) fails with carry set and `dos_error` in AX, and does
    // nothing else. Only calls that can_fail can be made to fail.
    void fail(Call call, unsigned nth, uint16_t dos_error);
    // The same for the nth use and every one after it: a fault that stays.
    void fail_from(Call call, unsigned nth, uint16_t dos_error);
    // Run as each file service begins, before its fault or its work: a test
    // changes the world at that moment (a swapped directory, a new file).
    std::function<void(Call call)> before_call;
    // Disk full: only `bytes` more bytes can be written beyond the ends of
    // files (bytes written within a file need no room); the write that
    // reaches the limit is short, every later one that grows a file writes
    // only as far as its end.
    void limit_space(uint32_t bytes);

    // The seam's side (platform/virtual/service_seam.h). The file services
    // reach these through one wrapper (platform/virtual/dos_service.h).
    size_t record(Call call, std::initializer_list<uint32_t> arguments,
                  std::initializer_list<std::string_view> names = {}) override;
    void returned(size_t call, uint32_t result, bool carry = false) override;
    // Counts this use of the file service, runs before_call, and gives the
    // error injected for it, or 0.
    uint16_t injected_error(Call call) override;
    uint32_t take_space(uint32_t wanted) override;

private:
    struct Fault {
        Call call;
        unsigned at_use;
        uint16_t dos_error;
        bool stays;  // every use from at_use on
    };
    void add_fault(Call call, unsigned nth, uint16_t dos_error, bool stays);
    std::vector<PlatformCall> calls_;
    std::array<unsigned, call_kinds> uses_{};
    std::vector<Fault> faults_;
    bool space_limited_ = false;
    uint32_t space_ = 0;
};

// A virtual PC with the test interface around its services.
struct TestMachine : Machine {
    explicit TestMachine(const MachineConfig& config = {}) : Machine(config) { state_of(*this).seam.observer = &test; }
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    TestInterface test;
};

}  // namespace virtual_pc
