// What gcc may call for block copies and fills.
#include <stddef.h>

// Fills and copies blocks with the x86 string instructions, which do nothing for a count of 0.
extern "C" void* memset(void* destination, int value, size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

extern "C" void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source) return memcpy(destination, source, count);
    // The destination lies higher, so the copy runs down from the last byte to spare source bytes
    // not yet read; cld then restores the upward direction.
    const char* s = static_cast<const char*>(source) + count - 1;
    char* d = static_cast<char*>(destination) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}
