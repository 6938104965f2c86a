// A secret's bytes (a password) in ordinary memory, wiped whenever a block
// of them is freed, so that no copy a growing buffer leaves behind keeps
// the secret in freed memory.
#pragma once

#include <cstddef>
#include <new>
#include <string_view>
#include <vector>

#include <sodium.h>

template <class T> struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U> WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* block, size_t count) {
        sodium_memzero(block, count * sizeof(T));
        ::operator delete(block);
    }
    template <class U> bool operator==(const WipingAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const WipingAllocator<U>&) const { return false; }
};

// A password's bytes, wiped when they go.
using Secret = std::vector<char, WipingAllocator<char>>;

inline std::string_view View(const Secret& secret) {
    return std::string_view(secret.data(), secret.size());
}
