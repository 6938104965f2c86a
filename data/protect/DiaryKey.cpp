#include "data/protect/DiaryKey.h"

#include <sodium.h>

#include <cstring>
#include <utility>

#include "data/protect/RecoveryKeyText.h"

namespace protect {

using namespace layout;

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kWrapSize = kKeySize + 16;
constexpr size_t kMacSize = kHashAt - kMacAt;
constexpr char kMacContext[crypto_kdf_CONTEXTBYTES + 1] = "tmbheadr";

static_assert(kWrapSize == kKeySize + crypto_aead_xchacha20poly1305_ietf_ABYTES,
              "wrapped key size");
static_assert(kMacSize >= crypto_generichash_BYTES_MIN && kMacSize <= crypto_generichash_BYTES_MAX,
              "mac size");
static_assert(kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES, "data key size");
static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "wrap key size");
static_assert(kKeySize == crypto_kdf_KEYBYTES, "mac subkey's master size");

void DefaultRandom(void* buffer, size_t size) {
    randombytes_buf(buffer, size);
}
RandomSource g_random = DefaultRandom;
KeyDerivation g_derive = crypto_pwhash;

void PutLittleEndian(uint64_t value, size_t size, unsigned char* out) {
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A wrap's associated data: magic, version and count, then the slot's
// fields before its wrapped key.
std::string WrapData(std::string_view header, size_t slotAt, size_t wrappedAt) {
    std::string data(header.substr(0, kPasswordKindAt));
    data.append(header.substr(slotAt, wrappedAt - slotAt));
    return data;
}

// The password's key for the salt and limits at these offsets, in guarded
// memory; invalid when the derivation failed.
SecureBuffer DeriveKey(std::string_view password, std::string_view header, size_t opsAt,
                       size_t memAt, size_t saltAt) {
    SecureBuffer key(kKeySize);
    const unsigned char* h = Bytes(header);
    if (key.Valid() &&
        g_derive(key.Data(), kKeySize, password.data(), password.size(), h + saltAt,
                 GetLittleEndian(h + opsAt, 4), static_cast<size_t>(GetLittleEndian(h + memAt, 8)),
                 crypto_pwhash_ALG_ARGON2ID13) != 0)
        return SecureBuffer();
    return key;
}

// The recovery key's wrapping key: the key is high in entropy already, so a
// keyed hash with the slot's salt is enough.
SecureBuffer RecoveryWrapKey(const SecureBuffer& recovery, std::string_view header) {
    SecureBuffer key(kKeySize);
    if (key.Valid())
        crypto_generichash(key.Data(), kKeySize, recovery.Data(), kRecoveryKeySize,
                           Bytes(header) + kRecoverySaltAt, kRecoveryNonceAt - kRecoverySaltAt);
    return key;
}

void Wrap(const SecureBuffer& dataKey, const SecureBuffer& wrapKey, std::string& header,
          size_t slotAt, size_t nonceAt, size_t wrappedAt) {
    const std::string data = WrapData(header, slotAt, wrappedAt);
    unsigned char* h = Bytes(header);
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + wrappedAt, nullptr, dataKey.Data(), kKeySize,
                                               Bytes(data), data.size(), nullptr, h + nonceAt,
                                               wrapKey.Data());
}

bool Unwrap(std::string_view header, size_t slotAt, size_t nonceAt, size_t wrappedAt,
            const SecureBuffer& wrapKey, SecureBuffer& dataKey) {
    const std::string data = WrapData(header, slotAt, wrappedAt);
    const unsigned char* h = Bytes(header);
    return crypto_aead_xchacha20poly1305_ietf_decrypt(
               dataKey.Data(), nullptr, nullptr, h + wrappedAt, kWrapSize, Bytes(data), data.size(),
               h + nonceAt, wrapKey.Data()) == 0;
}

// Fills the password slot: a new salt and nonce, the data key wrapped under
// the password's key (derived here unless given).
bool PutPasswordSlot(std::string& header, const SecureBuffer& dataKey, std::string_view password,
                     const KdfLimits& limits) {
    unsigned char* h = Bytes(header);
    h[kPasswordKindAt] = kPasswordSlot;
    h[kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    PutLittleEndian(limits.opsLimit, 4, h + kOpsLimitAt);
    PutLittleEndian(limits.memLimit, 8, h + kMemLimitAt);
    g_random(h + kSaltAt, kNonceAt - kSaltAt);
    g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);
    const SecureBuffer passwordKey = DeriveKey(password, header, kOpsLimitAt, kMemLimitAt, kSaltAt);
    if (!passwordKey.Valid())
        return false;
    Wrap(dataKey, passwordKey, header, kPasswordKindAt, kNonceAt, kWrappedKeyAt);
    return true;
}

// Fills the recovery slot with a new recovery key, put in recovery.
bool PutRecoverySlot(std::string& header, const SecureBuffer& dataKey, SecureBuffer& recovery) {
    recovery = SecureBuffer(kRecoveryKeySize);
    if (!recovery.Valid())
        return false;
    g_random(recovery.Data(), kRecoveryKeySize);
    unsigned char* h = Bytes(header);
    h[kRecoveryKindAt] = kRecoverySlot;
    h[kRecoveryDerivationAt] = kRecoveryDerivation;
    g_random(h + kRecoverySaltAt, kRecoveryNonceAt - kRecoverySaltAt);
    g_random(h + kRecoveryNonceAt, kRecoveryWrappedKeyAt - kRecoveryNonceAt);
    const SecureBuffer wrapKey = RecoveryWrapKey(recovery, header);
    if (!wrapKey.Valid())
        return false;
    Wrap(dataKey, wrapKey, header, kRecoveryKindAt, kRecoveryNonceAt, kRecoveryWrappedKeyAt);
    return true;
}

} // namespace

RandomSource SetRandomSource(RandomSource source) {
    return std::exchange(g_random, source ? source : DefaultRandom);
}

KeyDerivation SetKeyDerivation(KeyDerivation derivation) {
    return std::exchange(g_derive, derivation ? derivation : crypto_pwhash);
}

DiaryKey::DiaryKey(SecureBuffer dataKey, std::string header, std::string earlier)
    : m_dataKey(std::move(dataKey)), m_header(std::move(header)), m_earlier(std::move(earlier)) {
    m_dataKey.NoAccess();
}

template <typename Use> bool DiaryKey::UseDataKey(Use use) const {
    if (!m_dataKey.Valid())
        return false;
    m_dataKey.ReadOnly();
    const bool used = use(m_dataKey.Data());
    m_dataKey.NoAccess();
    return used;
}

bool DiaryKey::Mac(std::string_view header, unsigned char* out) const {
    SecureBuffer macKey(kKeySize);
    if (!macKey.Valid() || !UseDataKey([&macKey](const unsigned char* dataKey) {
            crypto_kdf_derive_from_key(macKey.Data(), kKeySize, 1, kMacContext, dataKey);
            return true;
        }))
        return false;
    crypto_generichash(out, kMacSize, Bytes(header), kMacAt, macKey.Data(), kKeySize);
    return true;
}

std::unique_ptr<DiaryKey> DiaryKey::Seal(SecureBuffer dataKey, std::string header,
                                         std::string earlier) {
    std::unique_ptr<DiaryKey> key(
        new DiaryKey(std::move(dataKey), std::string(), std::move(earlier)));
    if (!key->Mac(header, Bytes(header) + kMacAt))
        return nullptr;
    Hash(header, kKeyHeaderSize, Bytes(header) + kHashAt);
    key->m_header = std::move(header);
    return key;
}

std::unique_ptr<DiaryKey> DiaryKey::Reseal(const DiaryKey* from,
                                           std::optional<std::string_view> password,
                                           SecureBuffer* recovery, const KdfLimits& limits) {
    if (password && !LimitsAllowed(limits))
        return nullptr;
    if (!from && (!password || !SodiumReady()))
        return nullptr;
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    if (!from)
        g_random(dataKey.Data(), kKeySize);
    else if (!from->UseDataKey([&dataKey](const unsigned char* key) {
                 std::memcpy(dataKey.Data(), key, kKeySize);
                 return true;
             }))
        return nullptr;
    std::string header = from ? from->m_header : NewHeader();
    if (password && !PutPasswordSlot(header, dataKey, *password, limits))
        return nullptr;
    if (recovery && !PutRecoverySlot(header, dataKey, *recovery))
        return nullptr;
    return Seal(std::move(dataKey), std::move(header), from ? from->m_earlier : std::string());
}

std::unique_ptr<DiaryKey> DiaryKey::Create(std::string_view password, const KdfLimits& limits,
                                           SecureBuffer* recovery) {
    return Reseal(nullptr, password, recovery, limits);
}

std::unique_ptr<DiaryKey> DiaryKey::WithPassword(std::string_view password,
                                                 const KdfLimits& limits) const {
    return Reseal(this, password, nullptr, limits);
}

std::unique_ptr<DiaryKey> DiaryKey::WithNewRecoveryKey(SecureBuffer& recovery) const {
    return Reseal(this, std::nullopt, &recovery);
}

bool DiaryKey::Opens(std::string_view fileStart) const {
    const size_t size = KeyHeaderSize(fileStart);
    if (fileStart.size() < size)
        return false;
    const std::string_view header = fileStart.substr(0, size);
    if (header == m_header || header == m_earlier)
        return true;
    if (size != kKeyHeaderSize || CheckHeader(header).state != HeaderState::kSound)
        return false;
    unsigned char mac[kMacSize];
    return Mac(header, mac) && sodium_memcmp(mac, Bytes(header) + kMacAt, kMacSize) == 0;
}

OpenResult DiaryKey::Open(std::string_view fileStart, std::string_view password,
                          std::unique_ptr<DiaryKey>& key) {
    const HeaderCheck check = CheckHeader(fileStart);
    if (check.state == HeaderState::kLimitsRefused)
        return OpenResult::LimitsRefused;
    if (check.state != HeaderState::kSound)
        return OpenResult::DamagedHeader;
    const bool earlier = check.version == v1::kVersion;
    const std::string_view header = fileStart.substr(0, KeyHeaderSize(fileStart));

    const SecureBuffer passwordKey =
        earlier ? DeriveKey(password, header, v1::kOpsLimitAt, v1::kMemLimitAt, v1::kSaltAt)
                : DeriveKey(password, header, kOpsLimitAt, kMemLimitAt, kSaltAt);
    SecureBuffer dataKey(kKeySize);
    if (!passwordKey.Valid() || !dataKey.Valid())
        return OpenResult::NoMemory;
    if (earlier) {
        // The header is whole, so a wrap that does not open means another
        // password. The earlier layout's associated data is every byte before it.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                dataKey.Data(), nullptr, nullptr, Bytes(header) + v1::kWrappedKeyAt, kWrapSize,
                Bytes(header), v1::kWrappedKeyAt, Bytes(header) + v1::kNonceAt,
                passwordKey.Data()) != 0)
            return OpenResult::WrongPassword;
        // The next save writes the current layout: the same salt and limits
        // (so no second derivation), a new nonce, no recovery key yet.
        std::string current = NewHeader();
        unsigned char* h = Bytes(current);
        h[kPasswordKindAt] = kPasswordSlot;
        std::memcpy(h + kKdfAt, header.data() + v1::kKdfAt, v1::kNonceAt - v1::kKdfAt);
        g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);
        Wrap(dataKey, passwordKey, current, kPasswordKindAt, kNonceAt, kWrappedKeyAt);
        std::unique_ptr<DiaryKey> opened =
            Seal(std::move(dataKey), std::move(current), std::string(header));
        if (!opened)
            return OpenResult::NoMemory;
        key = std::move(opened);
        return OpenResult::Opened;
    }
    return OpenSlot(header, kPasswordKindAt, passwordKey, std::move(dataKey), key);
}

OpenResult DiaryKey::OpenSlot(std::string_view header, size_t kindAt, const SecureBuffer& wrapKey,
                              SecureBuffer dataKey, std::unique_ptr<DiaryKey>& key) {
    // The header is whole, so a wrap that does not open means another
    // secret (or an edit of that slot alone).
    const size_t nonceAt = kindAt == kPasswordKindAt ? kNonceAt : kRecoveryNonceAt;
    const size_t wrappedAt = kindAt == kPasswordKindAt ? kWrappedKeyAt : kRecoveryWrappedKeyAt;
    if (!Unwrap(header, kindAt, nonceAt, wrappedAt, wrapKey, dataKey))
        return OpenResult::WrongPassword;
    std::unique_ptr<DiaryKey> opened(new DiaryKey(std::move(dataKey), std::string(header)));
    // A slot that opens under a header its data key did not seal: edited.
    unsigned char mac[kMacSize];
    if (!opened->Mac(header, mac))
        return OpenResult::NoMemory;
    if (sodium_memcmp(mac, Bytes(header) + kMacAt, kMacSize) != 0)
        return OpenResult::DamagedHeader;
    key = std::move(opened);
    return OpenResult::Opened;
}

OpenResult DiaryKey::OpenWithRecoveryKey(std::string_view fileStart, const SecureBuffer& recovery,
                                         std::unique_ptr<DiaryKey>& key) {
    const HeaderCheck check = CheckHeader(fileStart);
    // The password slot's limits do not matter to the recovery key.
    if (check.state != HeaderState::kSound && check.state != HeaderState::kLimitsRefused)
        return OpenResult::DamagedHeader;
    if (!check.recovery)
        return OpenResult::WrongPassword;
    if (recovery.Size() < kRecoveryKeySize)
        return OpenResult::WrongPassword;
    const std::string_view header = fileStart.substr(0, kKeyHeaderSize);
    const SecureBuffer wrapKey = RecoveryWrapKey(recovery, header);
    SecureBuffer dataKey(kKeySize);
    if (!wrapKey.Valid() || !dataKey.Valid())
        return OpenResult::NoMemory;
    return OpenSlot(header, kRecoveryKindAt, wrapKey, std::move(dataKey), key);
}

bool DiaryKey::StartPush(SecureBuffer& state, unsigned char* streamHeader) const {
    return state.Valid() && UseDataKey([&state, streamHeader](const unsigned char* dataKey) {
               crypto_secretstream_xchacha20poly1305_init_push(
                   reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state.Data()),
                   streamHeader, dataKey);
               return true;
           });
}

bool DiaryKey::StartPull(SecureBuffer& state, const unsigned char* streamHeader) const {
    return state.Valid() && UseDataKey([&state, streamHeader](const unsigned char* dataKey) {
               return crypto_secretstream_xchacha20poly1305_init_pull(
                          reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(
                              state.Data()),
                          streamHeader, dataKey) == 0;
           });
}

} // namespace protect
