/*
 * Encrypts a byte stream into chunks with libsodium's secretstream and decrypts it again.
 * ProtectedSink gathers plain bytes until a chunk is full, pushes each full chunk, and leaves the
 * short last one to Finish. ProtectedSource reads one cipher chunk at a time and serves the plain
 * bytes from it. Each class starts itself on first use, and its cipher state advances with every
 * chunk, so chunks are handled strictly in order. Reprotect joins a source and a sink under two
 * keys.
 */
#include "data/protect/ProtectedStream.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace protect {

using namespace layout;

namespace {

constexpr size_t kCipherChunkSize = kPlainChunkSize + kChunkOverhead;

// The layout's own constants place the headers and size the chunks, so a mismatch with libsodium
// has to stop the build.
static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES,
              "stream header size");
static_assert(kChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES, "chunk overhead");

} // namespace

ProtectedSink::ProtectedSink(ByteSink& inner, const DiaryKey& key, std::string_view additionalData)
    : m_inner(inner), m_key(key), m_additionalData(additionalData),
      m_state(sizeof(crypto_secretstream_xchacha20poly1305_state)) {
    // Write never gathers more than this, so the vector does not reallocate and leave an unwiped
    // copy of plain bytes behind.
    m_plain.reserve(kPlainChunkSize);
}

ProtectedSink::~ProtectedSink() {
    if (!m_plain.empty())
        sodium_memzero(m_plain.data(), m_plain.size());
}

bool ProtectedSink::Start() {
    // Later calls return the remembered outcome, so a failed start or push makes every later Write
    // and Finish refuse.
    if (m_started)
        return !m_failed;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    // StartPush gets the place right after the key header for the stream header, so head can go
    // out only once it has run.
    std::string head = m_key.Header();
    head.resize(kStreamAt);
    m_failed = !m_key.StartPush(m_state, Bytes(head) + kKeyHeaderSize) || !m_inner.Write(head);
    return !m_failed;
}

bool ProtectedSink::Push(const unsigned char* plain, size_t size, bool final) {
    unsigned long long cipherSize = 0;
    crypto_secretstream_xchacha20poly1305_push(
        reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(m_state.Data()),
        m_cipher.data(), &cipherSize, plain, size, Bytes(m_additionalData), m_additionalData.size(),
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    m_failed = !m_inner.Write(
        std::string_view(reinterpret_cast<const char*>(m_cipher.data()), cipherSize));
    return !m_failed;
}

bool ProtectedSink::Write(std::string_view bytes) {
    if (!Start())
        return false;
    const unsigned char* from = Bytes(bytes);
    size_t left = bytes.size();
    while (left > 0) {
        // A whole chunk given at once is encrypted where it lies.
        if (m_plain.empty() && left >= kPlainChunkSize) {
            if (!Push(from, kPlainChunkSize, false))
                return false;
            from += kPlainChunkSize;
            left -= kPlainChunkSize;
            continue;
        }
        const size_t taken = std::min(left, kPlainChunkSize - m_plain.size());
        m_plain.insert(m_plain.end(), from, from + taken);
        from += taken;
        left -= taken;
        // A full chunk goes at once: only the last one may be shorter.
        if (m_plain.size() == kPlainChunkSize) {
            const bool pushed = Push(m_plain.data(), m_plain.size(), false);
            // Wiped before clear, which would set the size to 0 and leave the bytes in memory; a
            // failed push is wiped as well.
            sodium_memzero(m_plain.data(), m_plain.size());
            m_plain.clear();
            if (!pushed)
                return false;
        }
    }
    return true;
}

bool ProtectedSink::Finish() {
    if (!Start())
        return false;
    // m_plain is always shorter than a chunk here, possibly empty. Plain bytes that fill exactly
    // two chunks give two full chunks and then a final one of kChunkOverhead bytes alone, because
    // the reader refuses a full chunk marked final.
    const bool pushed = Push(m_plain.data(), m_plain.size(), true);
    if (!m_plain.empty())
        sodium_memzero(m_plain.data(), m_plain.size());
    m_plain.clear();
    return pushed;
}

ProtectedSource::ProtectedSource(ByteSource& inner, const DiaryKey& key,
                                 std::string_view additionalData)
    : m_inner(inner), m_key(key), m_additionalData(additionalData),
      m_state(sizeof(crypto_secretstream_xchacha20poly1305_state)) {}

ProtectedSource::~ProtectedSource() {
    if (!m_plain.empty())
        sodium_memzero(m_plain.data(), m_plain.size());
}

size_t ProtectedSource::ReadInner(unsigned char* buffer, size_t size) {
    return ReadFully(m_inner, reinterpret_cast<char*>(buffer), size);
}

bool ProtectedSource::Start() {
    // m_ended stands for a failed start as well as for the end of the stream.
    if (m_started)
        return !m_ended;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    // The version tells the key header's size; the stream header follows it.
    std::string head(kVersionAt + 1, '\0');
    m_ended = ReadInner(Bytes(head), head.size()) != head.size();
    if (m_ended)
        return false;
    const size_t headerSize = KeyHeaderSize(head);
    // Growing head keeps the bytes already read, so the next read fills in only what follows the
    // version byte.
    head.resize(headerSize + kStreamHeaderSize);
    // A file under another key (or a changed header) cannot be this stream.
    m_ended = ReadInner(Bytes(head) + kVersionAt + 1, head.size() - kVersionAt - 1) !=
                  head.size() - kVersionAt - 1 ||
              !m_key.Opens(head) ||
              !m_key.StartPull(m_state, std::string_view(head).substr(0, headerSize),
                               Bytes(head) + headerSize);
    return !m_ended;
}

bool ProtectedSource::Pull(unsigned char* out, size_t& size) {
    if (!Start() || m_ended)
        return false;
    const size_t got = ReadInner(m_cipher.data(), kCipherChunkSize);
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    // Ended until proven otherwise: each early return below leaves the stream closed, and only a
    // good full chunk opens it again. A file cut off after a full chunk reads 0 bytes next and
    // fails the size test.
    m_ended = true;
    if (got < kChunkOverhead ||
        crypto_secretstream_xchacha20poly1305_pull(
            reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(m_state.Data()), out,
            &plainSize, &tag, m_cipher.data(), got, Bytes(m_additionalData),
            m_additionalData.size()) != 0)
        return false;
    // Only a short chunk, the file's last, may be final; it must be.
    const bool full = got == kCipherChunkSize;
    // Bytes added after a short final chunk are read together with it, so its authentication
    // fails.
    if (full ? tag != 0 : tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)
        return false;
    m_ended = !full;
    m_whole = !full;
    size = static_cast<size_t>(plainSize);
    return true;
}

size_t ProtectedSource::Read(char* buffer, size_t size) {
    unsigned char* const out = reinterpret_cast<unsigned char*>(buffer);
    if (m_plainPos == m_plainSize) {
        if (size >= kPlainChunkSize) {
            // Straight into the reader's buffer, without a copy.
            size_t got = 0;
            // An empty final chunk succeeds with 0 bytes; the next Pull then returns false, and 0
            // tells the caller that the stream is over.
            while (got == 0 && Pull(out, got)) {
            }
            return got;
        }
        m_plain.resize(kPlainChunkSize);
        m_plainPos = m_plainSize = 0;
        while (m_plainSize == 0 && Pull(m_plain.data(), m_plainSize)) {
        }
    }
    // May be less than asked for: bytes left from an earlier chunk are handed out alone, so
    // callers read on until they get 0.
    const size_t taken = std::min(size, m_plainSize - m_plainPos);
    std::memcpy(out, m_plain.data() + m_plainPos, taken);
    m_plainPos += taken;
    return taken;
}

bool ProtectedSource::Finish() {
    if (!m_started)
        Start();
    m_plain.resize(kPlainChunkSize);
    size_t got = 0;
    // Whether the stream is whole shows only at its final chunk, so the rest is decrypted and
    // dropped.
    while (Pull(m_plain.data(), got)) {
    }
    m_plainPos = m_plainSize = 0;
    return m_whole;
}

bool Reprotect(ByteSource& source, const DiaryKey& from, ByteSink& sink, const DiaryKey& to,
               std::string_view additionalData) {
    SecureBuffer plain(kPlainChunkSize);
    if (!plain.Valid())
        return false;
    ProtectedSource in(source, from, additionalData);
    ProtectedSink out(sink, to, additionalData);
    char* const buffer = reinterpret_cast<char*>(plain.Data());
    // Asking for exactly one chunk lets Read decrypt straight into the guarded buffer and Write
    // encrypt straight from it.
    for (size_t got; (got = in.Read(buffer, kPlainChunkSize)) != 0;) {
        if (!out.Write(std::string_view(buffer, got)))
            return false;
    }
    // Read returns 0 at damage too, so in is judged first; if it fails, out never gets a final
    // chunk and cannot pass for a whole stream.
    return in.Finish() && out.Finish();
}

} // namespace protect
