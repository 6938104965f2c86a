/*
 * Encrypts and decrypts a byte stream in chunks under a random data key, which is itself stored in
 * the file's header, wrapped under a key derived from the password. DiaryKey::Create builds such a
 * header and DiaryKey::Open checks and unwraps one; the resulting key keeps its header with it.
 * ProtectedSink writes that header, a stream header, full chunks and one shorter final chunk, and
 * ProtectedSource reads the same sequence back. Finish ends both sides: the sink's writes the
 * final chunk, the source's tells whether the stream was whole to its end.
 */
#include "data/ProtectedFile.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace protect {

namespace {

constexpr char kMagic[kMagicSize] = {'9', '9', '9', '9', '9', '9', '9', '9', '\0'};
constexpr size_t kKeySize = 32;
constexpr size_t kHashSize = kKeyHeaderSize - kHashAt;
constexpr size_t kCipherChunkSize = kPlainChunkSize + kChunkOverhead;

// The offsets fix the file layout, while the sizes belong to libsodium. Each field must end
// exactly where the next begins, so a mismatch stops the build instead of shifting fields in
// stored files.
static_assert(kSaltAt + crypto_pwhash_argon2id_SALTBYTES == kNonceAt, "salt size");
static_assert(kNonceAt + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kWrappedKeyAt,
              "nonce size");
static_assert(kWrappedKeyAt + kKeySize + crypto_aead_xchacha20poly1305_ietf_ABYTES == kHashAt,
              "wrapped key size");
static_assert(kHashSize >= crypto_generichash_BYTES_MIN &&
                  kHashSize <= crypto_generichash_BYTES_MAX,
              "hash size");
static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES,
              "stream header size");
static_assert(kChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES, "chunk overhead");
static_assert(kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES, "data key size");
static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "wrap key size");

void DefaultRandom(void* buffer, size_t size) {
    randombytes_buf(buffer, size);
}
// Process-wide hooks, replaced through the two setters below; the setters turn null into the
// default, so calls need no check.
RandomSource g_random = DefaultRandom;
KeyDerivation g_derive = crypto_pwhash;

unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(&s[0]);
}
const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Stores the low size bytes, lowest first, whatever the machine's byte order: 0x0102 in 4 bytes
// becomes 02 01 00 00. Higher bytes are dropped, so the value must fit.
void PutLittleEndian(uint64_t value, size_t size, unsigned char* out) {
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Walks from the last byte down, so the first ends up lowest: 02 01 00 00 gives 0, 0, 1 and then
// 0x0102.
uint64_t GetLittleEndian(const unsigned char* in, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

// Covers everything in front of the hash field. It takes no key, so damage can be told from a
// wrong password before any password is tried.
void Hash(const std::string& header, unsigned char* out) {
    crypto_generichash(out, kHashSize, Bytes(header), kHashAt, nullptr, 0);
}

// The password's key for the header's salt and limits, in guarded memory;
// invalid when the derivation failed.
SecureBuffer DeriveKey(std::string_view password, const std::string& header) {
    // Salt and limits come from the header, so opening repeats exactly the derivation used at
    // creation. Callers check the limits first, because they decide how much time and memory this
    // call takes.
    SecureBuffer key(kKeySize);
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header.data());
    if (key.Valid() && g_derive(key.Data(), kKeySize, password.data(), password.size(), h + kSaltAt,
                                GetLittleEndian(h + kOpsLimitAt, 4),
                                static_cast<size_t>(GetLittleEndian(h + kMemLimitAt, 8)),
                                crypto_pwhash_ALG_ARGON2ID13) != 0)
        return SecureBuffer();
    return key;
}

} // namespace

// A shorter file gives a shorter string, which CheckHeader relies on to report a cut header.
std::string ReadFileStart(ByteSource& source) {
    std::string start(kKeyHeaderSize, '\0');
    start.resize(ReadFully(source, &start[0], start.size()));
    return start;
}

// Both bounds are inclusive. Create and CheckHeader each ask this, so no header is made with
// limits that opening would then refuse.
bool LimitsAllowed(const KdfLimits& limits) {
    return limits.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           limits.opsLimit <= kMaxOpsLimit &&
           limits.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           limits.memLimit <= kMaxMemLimit;
}

bool IsProtected(std::string_view fileStart) {
    return fileStart.size() >= kMagicSize && std::memcmp(fileStart.data(), kMagic, kMagicSize) == 0;
}

// Returns the previous source, so that a caller can put it back; null restores the default.
RandomSource SetRandomSource(RandomSource source) {
    return std::exchange(g_random, source ? source : DefaultRandom);
}

KeyDerivation SetKeyDerivation(KeyDerivation derivation) {
    return std::exchange(g_derive, derivation ? derivation : crypto_pwhash);
}

// The key's memory stays locked from here on; only StartPush and StartPull unlock it, each for a
// single call.
DiaryKey::DiaryKey(SecureBuffer dataKey, std::string header)
    : m_dataKey(std::move(dataKey)), m_header(std::move(header)) {
    m_dataKey.NoAccess();
}

// The header is filled in the order of its dependencies: derivation reads the salt and limits, the
// wrap authenticates all fields before it, and the hash covers the wrap too. Null means refused
// limits, no library or a failed allocation or derivation.
std::unique_ptr<DiaryKey> DiaryKey::Create(std::string_view password, const KdfLimits& limits) {
    if (!LimitsAllowed(limits) || !SodiumReady())
        return nullptr;
    std::string header(kKeyHeaderSize, '\0');
    unsigned char* h = Bytes(header);
    std::memcpy(h, kMagic, kMagicSize);
    h[kVersionAt] = kVersion;
    h[kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    PutLittleEndian(limits.opsLimit, 4, h + kOpsLimitAt);
    PutLittleEndian(limits.memLimit, 8, h + kMemLimitAt);
    g_random(h + kSaltAt, kNonceAt - kSaltAt);
    g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);

    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    // The data key is random and owes nothing to the password, which only wraps it.
    g_random(dataKey.Data(), kKeySize);
    const SecureBuffer passwordKey = DeriveKey(password, header);
    if (!passwordKey.Valid())
        return nullptr;
    // The header bytes before the wrapped key go in as additional data, so a change to the
    // version, limits, salt or nonce makes the unwrapping fail. Open must pass the same range.
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + kWrappedKeyAt, nullptr, dataKey.Data(), kKeySize,
                                               h, kWrappedKeyAt, nullptr, h + kNonceAt,
                                               passwordKey.Data());
    Hash(header, h + kHashAt);
    return std::unique_ptr<DiaryKey>(new DiaryKey(std::move(dataKey), std::move(header)));
}

// Each step first sets the state to return if its test fails, so the order of the tests decides
// which fault is reported. A newer version is reported before length and hash are looked at, since
// those two follow this version's layout.
HeaderCheck CheckHeader(std::string_view fileStart) {
    HeaderCheck check;
    if (fileStart.size() <= kVersionAt)
        return check;
    check.state = HeaderState::kNoLibrary;
    if (!SodiumReady())
        return check;
    check.state = HeaderState::kNotProtected;
    if (!IsProtected(fileStart))
        return check;
    check.version = static_cast<unsigned char>(fileStart[kVersionAt]);
    check.state = HeaderState::kNewerVersion;
    if (check.version > kVersion)
        return check;
    check.state = HeaderState::kCut;
    if (fileStart.size() < kKeyHeaderSize)
        return check;
    const std::string header(fileStart.substr(0, kKeyHeaderSize));
    const unsigned char* h = Bytes(header);
    unsigned char hash[kHashSize];
    Hash(header, hash);
    check.state = HeaderState::kHashMismatch;
    if (sodium_memcmp(hash, h + kHashAt, kHashSize) != 0)
        return check;
    // Filled in before the last tests, so a caller can also show the values of a header that is
    // refused for its version, derivation or limits.
    check.kdf = h[kKdfAt];
    check.limits = {GetLittleEndian(h + kOpsLimitAt, 4), GetLittleEndian(h + kMemLimitAt, 8)};
    if (check.version != kVersion)
        check.state = HeaderState::kUnknownVersion;
    else if (check.kdf != crypto_pwhash_ALG_ARGON2ID13)
        check.state = HeaderState::kUnknownKdf;
    else if (!LimitsAllowed(check.limits))
        check.state = HeaderState::kLimitsRefused;
    else
        check.state = HeaderState::kSound;
    return check;
}

// Sets key only when it returns Opened. States other than kSound and kLimitsRefused all come out
// as DamagedHeader, a newer version included; CheckHeader tells them apart.
OpenResult DiaryKey::Open(std::string_view fileStart, std::string_view password,
                          std::unique_ptr<DiaryKey>& key) {
    const HeaderState state = CheckHeader(fileStart).state;
    if (state == HeaderState::kLimitsRefused)
        return OpenResult::LimitsRefused;
    if (state != HeaderState::kSound)
        return OpenResult::DamagedHeader;
    const std::string header(fileStart.substr(0, kKeyHeaderSize));
    const unsigned char* h = Bytes(header);

    const SecureBuffer passwordKey = DeriveKey(password, header);
    SecureBuffer dataKey(kKeySize);
    if (!passwordKey.Valid() || !dataKey.Valid())
        return OpenResult::NoMemory;
    // The header is whole, so a wrap that does not open means another password.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            dataKey.Data(), nullptr, nullptr, h + kWrappedKeyAt, kHashAt - kWrappedKeyAt, h,
            kWrappedKeyAt, h + kNonceAt, passwordKey.Data()) != 0)
        return OpenResult::WrongPassword;
    key.reset(new DiaryKey(std::move(dataKey), header));
    return OpenResult::Opened;
}

// Fills streamHeader, which needs room for kStreamHeaderSize bytes. After this call the stream
// runs on state alone, so the data key can be locked again at once.
bool DiaryKey::StartPush(SecureBuffer& state, unsigned char* streamHeader) const {
    if (!state.Valid() || !m_dataKey.Valid())
        return false;
    m_dataKey.ReadOnly();
    crypto_secretstream_xchacha20poly1305_init_push(
        reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state.Data()), streamHeader,
        m_dataKey.Data());
    m_dataKey.NoAccess();
    return true;
}

bool DiaryKey::StartPull(SecureBuffer& state, const unsigned char* streamHeader) const {
    if (!state.Valid() || !m_dataKey.Valid())
        return false;
    m_dataKey.ReadOnly();
    const int result = crypto_secretstream_xchacha20poly1305_init_pull(
        reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state.Data()), streamHeader,
        m_dataKey.Data());
    // Locked before the result is looked at, so a failed start leaves the key locked too.
    m_dataKey.NoAccess();
    return result == 0;
}

ProtectedSink::ProtectedSink(ByteSink& inner, const DiaryKey& key, std::string_view additionalData)
    : m_inner(inner), m_key(key), m_additionalData(additionalData),
      m_state(sizeof(crypto_secretstream_xchacha20poly1305_state)) {
    // Write never holds more than one chunk here, so the buffer is never reallocated, which would
    // leave unwiped plain text behind in freed memory.
    m_plain.reserve(kPlainChunkSize);
}

// Wipes what is still buffered but does not send it. Without Finish the stream has no final chunk,
// and ProtectedSource will not report it whole.
ProtectedSink::~ProtectedSink() {
    if (!m_plain.empty())
        sodium_memzero(m_plain.data(), m_plain.size());
}

// Runs once, at the first Write or Finish. Later calls return whether all has gone well so far, so
// one failure makes every later Write and Finish fail.
bool ProtectedSink::Start() {
    if (m_started)
        return !m_failed;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    std::string head = m_key.Header();
    // Makes room behind the key header for the stream header. StartPush must fill it before the
    // write, which the left-to-right order of || ensures.
    head.resize(kStreamAt);
    m_failed = !m_key.StartPush(m_state, Bytes(head) + kKeyHeaderSize) || !m_inner.Write(head);
    return !m_failed;
}

// Takes at most kPlainChunkSize bytes, as m_cipher has room for one chunk and its overhead. No
// bytes at all is valid and gives kChunkOverhead bytes of output.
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

// Cuts the bytes into full chunks however the caller splits them. With chunk size P, a first write
// of 2P + 10 pushes two chunks directly and buffers 10; a next write of P adds P - 10, pushes that
// chunk and buffers the last 10.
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
            // Wiped before the result is tested, so a failed push leaves no plain text either.
            sodium_memzero(m_plain.data(), m_plain.size());
            m_plain.clear();
            if (!pushed)
                return false;
        }
    }
    return true;
}

// Write sends full chunks at once, so what remains is always shorter than a chunk; 2P bytes end as
// two full chunks and an empty final one. Call this once, after the last Write: the reader takes
// everything behind the last full chunk as one chunk.
bool ProtectedSink::Finish() {
    if (!Start())
        return false;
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

// Runs once. m_ended stands both for a failed start and for the end of the stream, so nothing is
// read after either.
bool ProtectedSource::Start() {
    if (m_started)
        return !m_ended;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    unsigned char head[kStreamAt];
    // A file under another key (or a changed header) cannot be this stream.
    m_ended = ReadInner(head, kStreamAt) != kStreamAt ||
              std::memcmp(head, m_key.Header().data(), kKeyHeaderSize) != 0 ||
              !m_key.StartPull(m_state, head + kKeyHeaderSize);
    return !m_ended;
}

// Decrypts one chunk into out, which needs room for kPlainChunkSize bytes, and sets size only on
// success. A file cut between chunks gives 0 bytes here, less than the overhead, and so fails
// without m_whole being set.
bool ProtectedSource::Pull(unsigned char* out, size_t& size) {
    if (!Start() || m_ended)
        return false;
    const size_t got = ReadInner(m_cipher.data(), kCipherChunkSize);
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    // Assumed until the chunk has proved sound, so each failure below ends the source for good.
    m_ended = true;
    if (got < kChunkOverhead ||
        crypto_secretstream_xchacha20poly1305_pull(
            reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(m_state.Data()), out,
            &plainSize, &tag, m_cipher.data(), got, Bytes(m_additionalData),
            m_additionalData.size()) != 0)
        return false;
    // Only a short chunk, the file's last, may be final; it must be.
    const bool full = got == kCipherChunkSize;
    if (full ? tag != 0 : tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)
        return false;
    m_ended = !full;
    m_whole = !full;
    size = static_cast<size_t>(plainSize);
    return true;
}

// Returns at most the rest of one chunk, so fewer bytes than asked for do not mean the end. Zero
// comes at the end and after damage alike; Finish tells which.
size_t ProtectedSource::Read(char* buffer, size_t size) {
    unsigned char* const out = reinterpret_cast<unsigned char*>(buffer);
    if (m_plainPos == m_plainSize) {
        // Taken only when the buffer is used up, or bytes would come out of order. After a read of
        // 100, a read of a whole chunk P gets the buffered P - 100, and the next one comes here.
        if (size >= kPlainChunkSize) {
            // Straight into the reader's buffer, without a copy.
            size_t got = 0;
            // An empty final chunk succeeds with no bytes; the loop then asks once more and is
            // told that the stream has ended.
            while (got == 0 && Pull(out, got)) {
            }
            return got;
        }
        m_plain.resize(kPlainChunkSize);
        m_plainPos = m_plainSize = 0;
        while (m_plainSize == 0 && Pull(m_plain.data(), m_plainSize)) {
        }
    }
    const size_t taken = std::min(size, m_plainSize - m_plainPos);
    std::memcpy(out, m_plain.data() + m_plainPos, taken);
    m_plainPos += taken;
    return taken;
}

// Decrypts and discards whatever was not read, since damage may lie beyond the last byte the
// caller wanted. True only if the final chunk was reached with every chunk sound; later reads give
// 0.
bool ProtectedSource::Finish() {
    if (!m_started)
        Start();
    m_plain.resize(kPlainChunkSize);
    size_t got = 0;
    while (Pull(m_plain.data(), got)) {
    }
    m_plainPos = m_plainSize = 0;
    return m_whole;
}

} // namespace protect
