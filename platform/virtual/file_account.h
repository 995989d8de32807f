// What the virtual DOS saw of the launcher's files, kept for the host's
// account of a failure: the file of the last open, create, seek, read or
// write, and the last few file calls DOS refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace virtual_pc {

struct FileAccount {
    struct Refusal {
        std::string file;
        uint16_t dos_error;
    };
    static constexpr size_t refusals_kept = 8;
    std::string last_file_name;
    std::vector<Refusal> refusals;  // oldest first
    std::string call_file_name;     // the file of the call under way

    // The call under way concerns name; a transfer is the launcher's last work on a file.
    void note_call(const std::string& name, bool transfer) {
        call_file_name = name;
        if (transfer) last_file_name = name;
    }
    void note_refusal(uint16_t dos_error) {
        if (refusals.size() == refusals_kept) refusals.erase(refusals.begin());
        refusals.push_back({call_file_name, dos_error});
    }
};

}  // namespace virtual_pc
