#include "data/protect/DiaryKey.h"

#include <sodium.h>

#include <cstring>
#include <utility>

#include "data/protect/RecoveryKeyText.h"

namespace protect {

using namespace layout;

namespace {

constexpr size_t kKeySize = kDataKeySize;
constexpr size_t kMacSize = kHashAt - kMacAt;
constexpr char kMacContext[crypto_kdf_CONTEXTBYTES + 1] = "tmbheadr";
constexpr char kStreamContext[crypto_kdf_CONTEXTBYTES + 1] = "tmbstrem";
constexpr uint64_t kMacSubkey = 1;
constexpr uint64_t kStreamSubkey = 2;

static_assert(kWrappedSize == kKeySize + crypto_aead_xchacha20poly1305_ietf_ABYTES,
              "wrapped key size");
static_assert(kMacSize >= crypto_generichash_BYTES_MIN && kMacSize <= crypto_generichash_BYTES_MAX,
              "mac size");
static_assert(kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES, "data key size");
static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "wrap key size");
static_assert(kKeySize == crypto_kdf_KEYBYTES, "subkeys' master size");
static_assert(crypto_box_SEEDBYTES == 32 && crypto_box_SECRETKEYBYTES == 32, "recovery pair");

void DefaultRandom(void* buffer, size_t size) {
    randombytes_buf(buffer, size);
}
RandomSource g_random = DefaultRandom;
KeyDerivation g_derive = crypto_pwhash;

void PutLittleEndian(uint64_t value, size_t size, unsigned char* out) {
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

unsigned Version(std::string_view header) {
    return static_cast<unsigned char>(header[kVersionAt]);
}

size_t MacAt(std::string_view header) {
    return Version(header) == v2::kVersion ? v2::kMacAt : kMacAt;
}

// A copy of a secret in guarded memory of its own; invalid when the memory
// could not be had.
SecureBuffer CopyOf(const SecureBuffer& secret) {
    SecureBuffer copy(secret.Size());
    if (copy.Valid()) {
        secret.ReadOnly();
        std::memcpy(copy.Data(), secret.Data(), secret.Size());
        secret.NoAccess();
    }
    return copy;
}

// A wrap's associated data: magic, version and count, then the slot's
// fields before its wrapped key. A slot carried from version 2 is
// authenticated as version 2 wrote it: its version, and its kind then.
std::string WrapData(std::string_view header, size_t slotAt, size_t wrappedAt, bool carried) {
    std::string data(header.substr(0, kPasswordKindAt));
    data.append(header.substr(slotAt, wrappedAt - slotAt));
    if (carried) {
        data[kVersionAt] = static_cast<char>(v2::kVersion);
        data[kPasswordKindAt] =
            static_cast<char>(slotAt == kPasswordKindAt ? kPasswordSlot : kRecoverySlot);
    }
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

// Version 2's wrapping key of the recovery key: a keyed hash with the
// slot's salt.
SecureBuffer CarriedRecoveryWrapKey(const SecureBuffer& recovery, std::string_view header) {
    SecureBuffer key(kKeySize);
    if (key.Valid())
        crypto_generichash(key.Data(), kKeySize, recovery.Data(), kRecoveryKeySize,
                           Bytes(header) + kCarriedSaltAt, kCarriedNonceAt - kCarriedSaltAt);
    return key;
}

// The recovery key's key pair: its bytes hashed to the seed. The secret
// half in guarded memory, invalid when that could not be had.
SecureBuffer RecoveryPair(const SecureBuffer& recovery, unsigned char* publicKey) {
    SecureBuffer seed(crypto_box_SEEDBYTES);
    SecureBuffer secretKey(crypto_box_SECRETKEYBYTES);
    if (!seed.Valid() || !secretKey.Valid())
        return SecureBuffer();
    crypto_generichash(seed.Data(), crypto_box_SEEDBYTES, recovery.Data(), kRecoveryKeySize,
                       nullptr, 0);
    crypto_box_seed_keypair(publicKey, secretKey.Data(), seed.Data());
    return secretKey;
}

void Wrap(const SecureBuffer& dataKey, const SecureBuffer& wrapKey, std::string& header,
          size_t slotAt, size_t nonceAt, size_t wrappedAt) {
    const std::string data = WrapData(header, slotAt, wrappedAt, false);
    unsigned char* h = Bytes(header);
    wrapKey.ReadOnly();
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + wrappedAt, nullptr, dataKey.Data(), kKeySize,
                                               Bytes(data), data.size(), nullptr, h + nonceAt,
                                               wrapKey.Data());
    wrapKey.NoAccess();
}

bool Unwrap(std::string_view header, size_t slotAt, size_t nonceAt, size_t wrappedAt, bool carried,
            const SecureBuffer& wrapKey, SecureBuffer& dataKey) {
    const std::string data = WrapData(header, slotAt, wrappedAt, carried);
    const unsigned char* h = Bytes(header);
    return crypto_aead_xchacha20poly1305_ietf_decrypt(
               dataKey.Data(), nullptr, nullptr, h + wrappedAt, kWrappedSize, Bytes(data),
               data.size(), h + nonceAt, wrapKey.Data()) == 0;
}

// Fills the password slot with a new salt (the limits given) and nonce, the
// data key wrapped under the password's key, which is put in passwordKey.
bool PutPasswordSlot(std::string& header, const SecureBuffer& dataKey, std::string_view password,
                     const KdfLimits& limits, SecureBuffer& passwordKey) {
    unsigned char* h = Bytes(header);
    h[kPasswordKindAt] = kPasswordSlot;
    h[kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    PutLittleEndian(limits.opsLimit, 4, h + kOpsLimitAt);
    PutLittleEndian(limits.memLimit, 8, h + kMemLimitAt);
    g_random(h + kSaltAt, kNonceAt - kSaltAt);
    g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);
    passwordKey = DeriveKey(password, header, kOpsLimitAt, kMemLimitAt, kSaltAt);
    if (!passwordKey.Valid())
        return false;
    Wrap(dataKey, passwordKey, header, kPasswordKindAt, kNonceAt, kWrappedKeyAt);
    return true;
}

// Fills the password slot for the same password: the key derived from it
// before, with the kdf, limits and salt it was derived with (the fields of
// slot, a header's bytes at kKdfAt up to the nonce), and a new nonce.
void PutKnownPasswordSlot(std::string& header, const SecureBuffer& dataKey, std::string_view slot,
                          const SecureBuffer& passwordKey) {
    unsigned char* h = Bytes(header);
    h[kPasswordKindAt] = kPasswordSlot;
    std::memcpy(h + kKdfAt, slot.data(), kNonceAt - kKdfAt);
    g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);
    Wrap(dataKey, passwordKey, header, kPasswordKindAt, kNonceAt, kWrappedKeyAt);
}

// Fills the recovery slot with the data key sealed to the public key.
bool PutSealedSlot(std::string& header, const SecureBuffer& dataKey,
                   const unsigned char* publicKey) {
    unsigned char* h = Bytes(header);
    h[kRecoveryKindAt] = kRecoverySlot;
    h[kRecoveryDerivationAt] = kSealedDerivation;
    std::memcpy(h + kRecoveryPublicKeyAt, publicKey, kPublicKeySize);
    return crypto_box_seal(h + kRecoverySealedAt, dataKey.Data(), kKeySize, publicKey) == 0;
}

// Fills the recovery slot for a new recovery key, put in recovery.
bool PutNewRecoverySlot(std::string& header, const SecureBuffer& dataKey, SecureBuffer& recovery) {
    recovery = SecureBuffer(kRecoveryKeySize);
    if (!recovery.Valid())
        return false;
    g_random(recovery.Data(), kRecoveryKeySize);
    unsigned char publicKey[kPublicKeySize];
    return RecoveryPair(recovery, publicKey).Valid() && PutSealedSlot(header, dataKey, publicKey);
}

// The header's mac under the data key's bytes; false when the memory for
// its key could not be had.
bool MacUnder(const unsigned char* dataKey, std::string_view header, unsigned char* out) {
    SecureBuffer macKey(kKeySize);
    if (!macKey.Valid())
        return false;
    crypto_kdf_derive_from_key(macKey.Data(), kKeySize, kMacSubkey, kMacContext, dataKey);
    crypto_generichash(out, kMacSize, Bytes(header), MacAt(header), macKey.Data(), kKeySize);
    return true;
}

// Opened when the header's mac is the data key's; a slot that opens under
// a header its data key did not seal was edited.
OpenResult CheckMac(const SecureBuffer& dataKey, std::string_view header) {
    unsigned char mac[kMacSize];
    if (!MacUnder(dataKey.Data(), header, mac))
        return OpenResult::NoMemory;
    return sodium_memcmp(mac, Bytes(header) + MacAt(header), kMacSize) == 0
               ? OpenResult::Opened
               : OpenResult::DamagedHeader;
}

// The key a stream under the key header is encrypted with, into out: for
// the current version the data key's own subkey hashed with the header's
// mac, so that no other header opens the body; an earlier version's stream
// is under the data key itself.
bool StreamKeyUnder(const unsigned char* dataKey, std::string_view keyHeader, SecureBuffer& out) {
    if (Version(keyHeader) != kVersion) {
        std::memcpy(out.Data(), dataKey, kKeySize);
        return true;
    }
    SecureBuffer subkey(kKeySize);
    if (!subkey.Valid())
        return false;
    crypto_kdf_derive_from_key(subkey.Data(), kKeySize, kStreamSubkey, kStreamContext, dataKey);
    crypto_generichash(out.Data(), kKeySize, Bytes(keyHeader) + kMacAt, kMacSize, subkey.Data(),
                       kKeySize);
    return true;
}

bool HasSealedSlot(std::string_view header) {
    const unsigned char* h = Bytes(header);
    return Version(header) == kVersion && h[kRecoveryKindAt] == kRecoverySlot &&
           h[kRecoveryDerivationAt] == kSealedDerivation;
}

} // namespace

RandomSource SetRandomSource(RandomSource source) {
    return std::exchange(g_random, source ? source : DefaultRandom);
}

KeyDerivation SetKeyDerivation(KeyDerivation derivation) {
    return std::exchange(g_derive, derivation ? derivation : crypto_pwhash);
}

DiaryKey::DiaryKey(SecureBuffer dataKey, SecureBuffer passwordKey, std::string header,
                   std::string earlier)
    : m_dataKey(std::move(dataKey)), m_passwordKey(std::move(passwordKey)),
      m_header(std::move(header)), m_earlier(std::move(earlier)) {
    m_dataKey.NoAccess();
    m_passwordKey.NoAccess();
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
    return UseDataKey([&](const unsigned char* dataKey) { return MacUnder(dataKey, header, out); });
}

bool DiaryKey::KeepsRecoveryKey() const {
    const unsigned char* h = Bytes(m_header);
    return h[kRecoveryKindAt] != kRecoverySlot || h[kRecoveryDerivationAt] != kCarriedDerivation;
}

std::unique_ptr<DiaryKey> DiaryKey::Seal(SecureBuffer dataKey, SecureBuffer passwordKey,
                                         std::string header, std::string earlier) {
    if (!dataKey.Valid() || !MacUnder(dataKey.Data(), header, Bytes(header) + kMacAt))
        return nullptr;
    Hash(header, kKeyHeaderSize, Bytes(header) + kHashAt);
    return std::unique_ptr<DiaryKey>(new DiaryKey(std::move(dataKey), std::move(passwordKey),
                                                  std::move(header), std::move(earlier)));
}

std::unique_ptr<DiaryKey> DiaryKey::Reseal(const DiaryKey* from,
                                           std::optional<std::string_view> password,
                                           SecureBuffer* recovery, const KdfLimits& limits) {
    if (password && !LimitsAllowed(limits))
        return nullptr;
    if (!SodiumReady() || (!from && !password))
        return nullptr;
    // What is not made anew is kept, never dropped unsaid.
    if (from && ((!password && !from->KeepsPassword()) || (!recovery && !from->KeepsRecoveryKey())))
        return nullptr;
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    g_random(dataKey.Data(), kKeySize);
    std::string header = NewHeader();
    SecureBuffer passwordKey;
    if (password) {
        if (!PutPasswordSlot(header, dataKey, *password, limits, passwordKey))
            return nullptr;
    } else {
        passwordKey = CopyOf(from->m_passwordKey);
        if (!passwordKey.Valid())
            return nullptr;
        PutKnownPasswordSlot(header, dataKey,
                             std::string_view(from->m_header).substr(kKdfAt, kNonceAt - kKdfAt),
                             passwordKey);
    }
    if (recovery) {
        if (!PutNewRecoverySlot(header, dataKey, *recovery))
            return nullptr;
    } else if (from && HasSealedSlot(from->m_header) &&
               !PutSealedSlot(header, dataKey, Bytes(from->m_header) + kRecoveryPublicKeyAt)) {
        return nullptr;
    }
    return Seal(std::move(dataKey), std::move(passwordKey), std::move(header), std::string());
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
    const HeaderCheck check = CheckHeader(header);
    if (check.state != HeaderState::kSound || check.version == v1::kVersion)
        return false;
    unsigned char mac[kMacSize];
    return Mac(header, mac) && sodium_memcmp(mac, Bytes(header) + MacAt(header), kMacSize) == 0;
}

OpenResult DiaryKey::Open(std::string_view fileStart, std::string_view password,
                          std::unique_ptr<DiaryKey>& key) {
    const HeaderCheck check = CheckHeader(fileStart);
    if (check.state == HeaderState::kLimitsRefused)
        return OpenResult::LimitsRefused;
    if (check.state != HeaderState::kSound)
        return OpenResult::DamagedHeader;
    const std::string_view header = fileStart.substr(0, KeyHeaderSize(fileStart));
    const unsigned char* h = Bytes(header);

    if (check.version == v1::kVersion) {
        SecureBuffer passwordKey =
            DeriveKey(password, header, v1::kOpsLimitAt, v1::kMemLimitAt, v1::kSaltAt);
        SecureBuffer dataKey(kKeySize);
        if (!passwordKey.Valid() || !dataKey.Valid())
            return OpenResult::NoMemory;
        // The header is whole, so a wrap that does not open means another
        // password. The earlier layout's associated data is every byte before it.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(
                dataKey.Data(), nullptr, nullptr, h + v1::kWrappedKeyAt, kWrappedSize, h,
                v1::kWrappedKeyAt, h + v1::kNonceAt, passwordKey.Data()) != 0)
            return OpenResult::WrongPassword;
        // The next save writes the current layout: the same salt and limits
        // (so no second derivation), a new nonce, no recovery key yet.
        std::string current = NewHeader();
        PutKnownPasswordSlot(current, dataKey, header.substr(v1::kKdfAt, v1::kNonceAt - v1::kKdfAt),
                             passwordKey);
        key = Seal(std::move(dataKey), std::move(passwordKey), std::move(current),
                   std::string(header));
        return key ? OpenResult::Opened : OpenResult::NoMemory;
    }

    SecureBuffer passwordKey = DeriveKey(password, header, kOpsLimitAt, kMemLimitAt, kSaltAt);
    SecureBuffer dataKey(kKeySize);
    if (!passwordKey.Valid() || !dataKey.Valid())
        return OpenResult::NoMemory;
    // The header is whole, so a wrap that does not open means another
    // password (or an edit of that slot alone).
    const bool carried = h[kPasswordKindAt] == kCarriedPasswordSlot;
    if (!Unwrap(header, kPasswordKindAt, kNonceAt, kWrappedKeyAt, carried, passwordKey, dataKey))
        return OpenResult::WrongPassword;
    if (const OpenResult mac = CheckMac(dataKey, header); mac != OpenResult::Opened)
        return mac;
    if (check.version == kVersion) {
        key.reset(new DiaryKey(std::move(dataKey), std::move(passwordKey), std::string(header)));
        return OpenResult::Opened;
    }
    // Version 2: the current layout for the same data key, the password
    // slot sealed again with its salt and limits, the recovery slot carried.
    std::string current = NewHeader();
    PutKnownPasswordSlot(current, dataKey, header.substr(kKdfAt, kNonceAt - kKdfAt), passwordKey);
    std::memcpy(Bytes(current) + kRecoveryKindAt, h + kRecoveryKindAt,
                v2::kMacAt - kRecoveryKindAt);
    key = Seal(std::move(dataKey), std::move(passwordKey), std::move(current), std::string(header));
    return key ? OpenResult::Opened : OpenResult::NoMemory;
}

OpenResult DiaryKey::OpenWithRecoveryKey(std::string_view fileStart, const SecureBuffer& recovery,
                                         std::unique_ptr<DiaryKey>& key) {
    const HeaderCheck check = CheckHeader(fileStart);
    // The password slot's limits do not matter to the recovery key.
    if (check.state != HeaderState::kSound && check.state != HeaderState::kLimitsRefused)
        return OpenResult::DamagedHeader;
    if (!check.recovery || recovery.Size() < kRecoveryKeySize)
        return OpenResult::WrongPassword;
    const std::string_view header = fileStart.substr(0, KeyHeaderSize(fileStart));
    const unsigned char* h = Bytes(header);
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return OpenResult::NoMemory;
    unsigned char publicKey[kPublicKeySize];
    const SecureBuffer secretKey = RecoveryPair(recovery, publicKey);
    if (!secretKey.Valid())
        return OpenResult::NoMemory;
    // A slot that does not open, in a whole header, means another key.
    const bool sealed = h[kRecoveryDerivationAt] == kSealedDerivation;
    if (sealed) {
        if (sodium_memcmp(publicKey, h + kRecoveryPublicKeyAt, kPublicKeySize) != 0 ||
            crypto_box_seal_open(dataKey.Data(), h + kRecoverySealedAt, kSealedSize, publicKey,
                                 secretKey.Data()) != 0)
            return OpenResult::WrongPassword;
    } else {
        const SecureBuffer wrapKey = CarriedRecoveryWrapKey(recovery, header);
        if (!wrapKey.Valid())
            return OpenResult::NoMemory;
        if (!Unwrap(header, kRecoveryKindAt, kCarriedNonceAt, kCarriedWrappedKeyAt,
                    check.version == kVersion, wrapKey, dataKey))
            return OpenResult::WrongPassword;
    }
    if (const OpenResult mac = CheckMac(dataKey, header); mac != OpenResult::Opened)
        return mac;
    if (sealed) {
        key.reset(new DiaryKey(std::move(dataKey), SecureBuffer(), std::string(header)));
        return OpenResult::Opened;
    }
    // The slot of version 2 becomes one sealed to the key pair, so that the
    // next data key is sealed to it too; the password slot stays as it was,
    // since the password is not known here.
    std::string current = NewHeader();
    unsigned char* c = Bytes(current);
    std::memcpy(c + kPasswordKindAt, h + kPasswordKindAt, kRecoveryKindAt - kPasswordKindAt);
    if (check.version == v2::kVersion)
        c[kPasswordKindAt] = kCarriedPasswordSlot;
    if (!PutSealedSlot(current, dataKey, publicKey))
        return OpenResult::NoMemory;
    key = Seal(std::move(dataKey), SecureBuffer(), std::move(current), std::string(header));
    return key ? OpenResult::Opened : OpenResult::NoMemory;
}

bool DiaryKey::StartPush(SecureBuffer& state, unsigned char* streamHeader) const {
    SecureBuffer streamKey(kKeySize);
    return state.Valid() && streamKey.Valid() && UseDataKey([&](const unsigned char* dataKey) {
               return StreamKeyUnder(dataKey, m_header, streamKey);
           }) &&
           crypto_secretstream_xchacha20poly1305_init_push(
               reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state.Data()),
               streamHeader, streamKey.Data()) == 0;
}

bool DiaryKey::StartPull(SecureBuffer& state, std::string_view keyHeader,
                         const unsigned char* streamHeader) const {
    SecureBuffer streamKey(kKeySize);
    return state.Valid() && streamKey.Valid() && UseDataKey([&](const unsigned char* dataKey) {
               return StreamKeyUnder(dataKey, keyHeader, streamKey);
           }) &&
           crypto_secretstream_xchacha20poly1305_init_pull(
               reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(state.Data()),
               streamHeader, streamKey.Data()) == 0;
}

} // namespace protect
