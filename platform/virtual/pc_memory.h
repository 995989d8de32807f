// The virtual PC's 1 MiB, zero at first, taken from the system as pages
// that cost nothing until touched: a run uses a few of them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace virtual_pc {

constexpr uint32_t memory_size = 1u << 20;

class PcMemory {
public:
    PcMemory();
    ~PcMemory();
    PcMemory(const PcMemory& other);
    PcMemory& operator=(const PcMemory& other);

    uint8_t& operator[](size_t at) { return bytes_[at]; }
    const uint8_t& operator[](size_t at) const { return bytes_[at]; }
    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    uint8_t* begin() { return bytes_; }
    uint8_t* end() { return bytes_ + memory_size; }
    const uint8_t* begin() const { return bytes_; }
    const uint8_t* end() const { return bytes_ + memory_size; }
    static constexpr size_t size() { return memory_size; }

private:
    uint8_t* bytes_;
};

}  // namespace virtual_pc
