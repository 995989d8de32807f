// A whole launch in-process on arbitrary files and keys. The input: a byte of
// switches, QTV.DAT and QTV.SCR each as a 16-bit length and its bytes, then
// the keys.
#include <algorithm>
#include <cstdint>

#include "fuzz_machine.h"

namespace {

enum Switch : uint8_t {
    state_present = 0x01,
    screen_present = 0x02,
    state_read_only = 0x04,
    screen_read_only = 0x08,
    numlock_on = 0x10,
};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::string part() {
        size_t length = byte();
        length |= size_t(byte()) << 8;
        length = std::min(length, size - at);
        std::string s(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return s;
    }
};

// QTV.DAT as the launcher writes it: the first line (up to 255 bytes of any
// kind: a quoted item may hold CR LF), CR LF, the flag and this machine's
// model (FCh) each with CR LF, padded with 1Ah to the next multiple of 128.
bool well_formed_rewrite(const std::string& s) {
    size_t data = s.find_last_not_of('\x1A') + 1;  // the data end in LF
    if (s.size() % 128 != 0 || s.size() - data >= 128) return false;
    std::string text = s.substr(0, data);
    for (const char* tail : {"\r\n 1 \r\n 252 \r\n", "\r\n 0 \r\n 252 \r\n"}) {
        std::string t = tail;
        if (text.size() >= t.size() && text.size() - t.size() <= 255 &&
            text.compare(text.size() - t.size(), t.size(), t) == 0)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_game_directory();
    Input in{data, size};
    uint8_t switches = in.byte();
    std::string state = in.part(), screen = in.part();
    if (switches & state_present) {
        fuzz::write_file("QTV.DAT", reinterpret_cast<const uint8_t*>(state.data()), state.size());
        if (switches & state_read_only) chmod("QTV.DAT", 0444);
    }
    if (switches & screen_present) {
        fuzz::write_file("QTV.SCR", reinterpret_cast<const uint8_t*>(screen.data()), screen.size());
        if (switches & screen_read_only) chmod("QTV.SCR", 0444);
    }

    fuzz::Pc pc;
    state_of(pc.m).keys.assign(data + in.at, data + size);
    if (!(switches & numlock_on)) state_of(pc.m).memory[virtual_pc::MachineState::linear_of(0x40, 0x17)] = 0;
    REQUIRE(run_launcher(pc.m, pc.hooks) == 0);

    REQUIRE(pc.open_handles() == 0);
    std::string after;
    if (switches & state_present) {
        REQUIRE(fuzz::read_file("QTV.DAT", after));
        if (switches & state_read_only) REQUIRE(after == state);
        else REQUIRE(after == state || well_formed_rewrite(after));
    } else {
        REQUIRE(!fuzz::read_file("QTV.DAT", after));  // never made from nothing
    }
    if (switches & screen_present) {
        REQUIRE(fuzz::read_file("QTV.SCR", after));
        REQUIRE(after == screen);
    } else if (fuzz::read_file("QTV.SCR", after)) {
        REQUIRE(after.empty());  // a missing one is made empty, as DOS programs of its kind do
    }
    for (auto& name : fuzz::directory_names()) REQUIRE(name == "QTV.DAT" || name == "QTV.SCR");
    return 0;
}
