// Anonymous pages of its own rather than the heap's, whose calloc of a
// reused block would clear it: a fresh mapping is zero without a write.
#include "platform/virtual/pc_memory.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace virtual_pc {

static uint8_t* fresh_pages() {
    void* pages = mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<uint8_t*>(pages);
}

PcMemory::PcMemory() : bytes_(fresh_pages()) {}

PcMemory::~PcMemory() { munmap(bytes_, memory_size); }

PcMemory::PcMemory(const PcMemory& other) : bytes_(fresh_pages()) { std::memcpy(bytes_, other.bytes_, memory_size); }

PcMemory& PcMemory::operator=(const PcMemory& other) {
    if (this != &other) std::memcpy(bytes_, other.bytes_, memory_size);
    return *this;
}

}  // namespace virtual_pc
