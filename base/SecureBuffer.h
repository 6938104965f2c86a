// A few bytes of secret (a key, a cipher's state) in libsodium's guarded
// memory: kept out of swap, fenced by guard pages, and wiped when freed.
#pragma once

#include <cstddef>

// Starts libsodium; false when it cannot run. Safe to call again.
bool SodiumReady();

class SecureBuffer {
public:
    // The memory starts readable and writable; Valid() is false when it
    // could not be had, and for a size of 0, which holds no secret (libsodium
    // would hand out a guarded page of no bytes that faults when read).
    explicit SecureBuffer(size_t size = 0);
    ~SecureBuffer();
    SecureBuffer(SecureBuffer&& other) noexcept;
    SecureBuffer& operator=(SecureBuffer&& other) noexcept;
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;

    bool Valid() const { return m_data != nullptr; }
    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // Between uses a key is kept unreadable, so that a stray read faults
    // instead of leaking it; where the system cannot, these do nothing.
    void NoAccess() const;
    void ReadOnly() const;
    void ReadWrite() const;

private:
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};
