// The protected layout's stream: a sink that encrypts a diary's bytes
// under its key, header first, one chunk at a time, and a source that
// decrypts them and tells where they stop being authentic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStreams.h"
#include "base/SecureBuffer.h"
#include "data/protect/DiaryKey.h"

namespace protect {

// Encrypts what it is given into the protected layout and hands the bytes to
// inner: the key header and a fresh stream header first, then one chunk at a
// time. Finish must be called after the last Write to end the stream. Every
// chunk is authenticated with the additional data too (bytes written beside
// the stream, such as a recovery copy's header), which a reader must give.
class ProtectedSink : public ByteSink {
public:
    ProtectedSink(ByteSink& inner, const DiaryKey& key, std::string_view additionalData = {});
    ~ProtectedSink() override;
    ProtectedSink(const ProtectedSink&) = delete;
    ProtectedSink& operator=(const ProtectedSink&) = delete;

    bool Write(std::string_view bytes) override;
    // Writes the final chunk; false when it, or any write before, failed.
    bool Finish();

private:
    bool Start();
    bool Push(const unsigned char* plain, size_t size, bool final);

    ByteSink& m_inner;
    const DiaryKey& m_key;
    const std::string m_additionalData;
    SecureBuffer m_state;
    bool m_started = false;
    bool m_failed = false;
    std::vector<unsigned char> m_plain; // the chunk being gathered, wiped after use
    std::vector<unsigned char> m_cipher;
};

// Decrypts a protected file read from inner (from its first byte) and gives
// the plain layout's bytes. The bytes end early at damage: a key header
// other than the key's, a chunk that fails its authentication, a missing
// final chunk or bytes after it, or additional data other than the writer's.
// Finish tells which.
class ProtectedSource : public ByteSource {
public:
    ProtectedSource(ByteSource& inner, const DiaryKey& key, std::string_view additionalData = {});
    ~ProtectedSource() override;
    ProtectedSource(const ProtectedSource&) = delete;
    ProtectedSource& operator=(const ProtectedSource&) = delete;

    size_t Read(char* buffer, size_t size) override;
    // Reads on past the bytes not yet taken; true when the stream ended
    // with its final chunk and nothing after it, every chunk authentic.
    bool Finish() override;

private:
    bool Start();
    // Decrypts the next chunk into out (room for kPlainChunkSize bytes);
    // false at the end or at damage.
    bool Pull(unsigned char* out, size_t& size);
    size_t ReadInner(unsigned char* buffer, size_t size);

    ByteSource& m_inner;
    const DiaryKey& m_key;
    const std::string m_additionalData;
    SecureBuffer m_state;
    bool m_started = false;
    bool m_ended = false;               // no more chunks will be read
    bool m_whole = false;               // the final chunk came, with nothing after it
    std::vector<unsigned char> m_plain; // a chunk not yet taken whole, wiped after use
    size_t m_plainPos = 0;
    size_t m_plainSize = 0;
    std::vector<unsigned char> m_cipher;
};

// Reads a protected file from source (at its first byte) under from and
// writes the same plain bytes to sink under to, each stream bound to the
// same additional data; the plain bytes pass through guarded memory a
// chunk at a time. False when the stream is not whole and authentic under
// from, or a write fails: what sink took is then not to be kept.
bool Reprotect(ByteSource& source, const DiaryKey& from, ByteSink& sink, const DiaryKey& to,
               std::string_view additionalData = {});

} // namespace protect
