// A protected diary's password as the tool takes it: the first line of a
// file, or typed on the terminal without echo; never from the command line,
// where other users and the shell's history would see it. The password is
// its UTF-8 bytes as given, not normalised, so that every build and the
// window derive the same key from it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

// Wipes every block it frees, so that no copy a growing buffer leaves
// behind keeps a password in freed memory.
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

enum class PasswordGot {
    kGot,    // password holds it
    kNone,   // no --password-file, and standard input is no terminal
    kFailed, // the file could not be read, or the terminal failed: error says why
};

// Whether the password can be typed: standard input is a terminal (on
// Windows, a console).
bool CanAskOnTerminal();

// The password from the first line of passwordFile (without its LF or CR LF,
// and without a UTF-8 byte-order mark in front) when one is named, else
// typed on the terminal after prompt (on standard error).
PasswordGot GetPassword(const std::string& passwordFile, const std::string& prompt,
                        Secret& password, std::string& error);
