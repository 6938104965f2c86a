/*
 * Each object owns at most one libsodium block; a move empties its source, so the block is freed
 * once. After NoAccess or ReadOnly, call ReadWrite before writing.
 */
#include "base/SecureBuffer.h"

#include <sodium.h>

#include <utility>

bool SodiumReady() {
    // 1 means already started, -1 failure.
    return sodium_init() >= 0;
}

SecureBuffer::SecureBuffer(size_t size) {
    if (size == 0 || !SodiumReady())
        return;
    m_data = static_cast<unsigned char*>(sodium_malloc(size));
    // A failed allocation leaves the size 0.
    if (m_data)
        m_size = size;
}

SecureBuffer::~SecureBuffer() {
    sodium_free(m_data); // wipes first; takes null
}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

SecureBuffer& SecureBuffer::operator=(SecureBuffer&& other) noexcept {
    // A self-move would otherwise free the block and keep its dangling pointer.
    if (this != &other) {
        sodium_free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SecureBuffer::NoAccess() const {
    if (m_data)
        sodium_mprotect_noaccess(m_data);
}

void SecureBuffer::ReadOnly() const {
    if (m_data)
        sodium_mprotect_readonly(m_data);
}

void SecureBuffer::ReadWrite() const {
    if (m_data)
        sodium_mprotect_readwrite(m_data);
}
