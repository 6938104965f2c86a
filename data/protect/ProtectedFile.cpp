/*
 * Writes and reads a protected diary: a key header, then a libsodium secretstream cut into chunks
 * of fixed size. The header carries the data key wrapped under a password's key and, if wanted,
 * under a recovery key, followed by a mac keyed from the data key and an unkeyed hash. Opening
 * runs CheckHeader on the plain bytes first, then derives a wrapping key and unwraps; the
 * resulting DiaryKey starts the streams of ProtectedSink and ProtectedSource. A writer has to end
 * with Finish, which adds the final chunk, and a reader knows that the file was whole only once
 * its own Finish returns true.
 */
#include "data/protect/ProtectedFile.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace protect {

namespace {

constexpr char kMagic[kMagicSize] = {'9', '9', '9', '9', '9', '9', '9', '9', '\0'};
constexpr size_t kKeySize = 32;
constexpr size_t kWrapSize = kKeySize + 16;
// The mac and then the hash close the header, so both sizes follow from the layout's offsets;
// moving an offset changes what is written.
constexpr size_t kHashSize = kKeyHeaderSize - kHashAt;
constexpr size_t kMacSize = kHashAt - kMacAt;
// No chunk length is stored in the file. The reader cuts the stream at this size alone, so
// changing it makes existing files unreadable.
constexpr size_t kCipherChunkSize = kPlainChunkSize + kChunkOverhead;
// Six digits hold the largest group: 0xFFFF * 11 = 720885.
constexpr size_t kGroupDigits = 6;
// Goes into the mac key's derivation, so another text would make the mac of every existing header
// fail. libsodium reads exactly crypto_kdf_CONTEXTBYTES characters, without the terminator.
constexpr char kMacContext[crypto_kdf_CONTEXTBYTES + 1] = "tmbheadr";

// libsodium takes salts, nonces and keys by pointer and reads its own fixed sizes. These checks
// stop a changed offset from making it read or write into the neighbouring field.
static_assert(kSaltAt + crypto_pwhash_argon2id_SALTBYTES == kNonceAt, "salt size");
static_assert(v1::kSaltAt + crypto_pwhash_argon2id_SALTBYTES == v1::kNonceAt, "v1 salt size");
static_assert(kNonceAt + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kWrappedKeyAt,
              "nonce size");
static_assert(kWrapSize == kKeySize + crypto_aead_xchacha20poly1305_ietf_ABYTES,
              "wrapped key size");
static_assert(kRecoverySaltAt + crypto_generichash_KEYBYTES_MIN == kRecoveryNonceAt,
              "recovery salt size");
static_assert(kMacSize >= crypto_generichash_BYTES_MIN && kMacSize <= crypto_generichash_BYTES_MAX,
              "mac size");
static_assert(kHashSize >= crypto_generichash_BYTES_MIN &&
                  kHashSize <= crypto_generichash_BYTES_MAX,
              "hash size");
// Hash uses one kHashSize for both layouts.
static_assert(v1::kKeyHeaderSize - v1::kHashAt == kHashSize, "v1 hash size");
static_assert(kStreamHeaderSize == crypto_secretstream_xchacha20poly1305_HEADERBYTES,
              "stream header size");
static_assert(kChunkOverhead == crypto_secretstream_xchacha20poly1305_ABYTES, "chunk overhead");
static_assert(kKeySize == crypto_secretstream_xchacha20poly1305_KEYBYTES, "data key size");
static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "wrap key size");
static_assert(kKeySize == crypto_kdf_KEYBYTES, "mac subkey's master size");

void DefaultRandom(void* buffer, size_t size) {
    randombytes_buf(buffer, size);
}
// Both hooks are shared by the whole process and have no lock, so they must not be swapped while a
// key is being made or opened.
RandomSource g_random = DefaultRandom;
KeyDerivation g_derive = crypto_pwhash;

// Points into the string itself: resizing the string afterwards leaves the pointer stale.
unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(&s[0]);
}
const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Lowest byte first: 0x0102 in 4 bytes is 02 01 00 00. Bytes of value beyond size are dropped, so
// it has to fit.
void PutLittleEndian(uint64_t value, size_t size, unsigned char* out) {
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t GetLittleEndian(const unsigned char* in, size_t size) {
    uint64_t value = 0;
    // Runs from the last byte down, so that the first ends up lowest: 02 01 00 00 gives 0, 0, 1,
    // then 1 * 256 + 2 = 258.
    for (size_t i = size; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

// The unkeyed hash of a header of size bytes, whose hash is at its end.
void Hash(std::string_view header, size_t size, unsigned char* out) {
    // Covers everything before the hash, the mac included, so the mac has to be in place first.
    // Without a key it shows damage before any secret is known; the tie to the data key is the
    // mac's part.
    crypto_generichash(out, kHashSize, Bytes(header), size - kHashSize, nullptr, 0);
}

// A wrap's associated data: magic, version and count, then the slot's
// fields before its wrapped key.
std::string WrapData(std::string_view header, size_t slotAt, size_t wrappedAt) {
    // Binding the slot's salt, nonce and limits means that a change to any of them makes the
    // unwrap fail. The other slot is left out, so one slot can be replaced while the other's wrap
    // stays good; the mac is what covers both together.
    std::string data(header.substr(0, kPasswordKindAt));
    data.append(header.substr(slotAt, wrappedAt - slotAt));
    return data;
}

// The password's key for the salt and limits at these offsets, in guarded
// memory; invalid when the derivation failed.
SecureBuffer DeriveKey(std::string_view password, std::string_view header, size_t opsAt,
                       size_t memAt, size_t saltAt) {
    // The salt and limits are read from the header, so they must already be filled in, or checked
    // by CheckHeader when they come from a file. A failed allocation and a failed derivation look
    // the same to the caller.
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
    // The recovery key is the hashed message and the salt is the hash's key. recovery must hold at
    // least kRecoveryKeySize bytes; this is not checked here.
    if (key.Valid())
        crypto_generichash(key.Data(), kKeySize, recovery.Data(), kRecoveryKeySize,
                           Bytes(header) + kRecoverySaltAt, kRecoveryNonceAt - kRecoverySaltAt);
    return key;
}

// Writes 48 bytes at wrappedAt: the 32 of the data key and a 16-byte tag. The slot's kind, salt,
// limits and nonce must be final before the call, as they are authenticated with it, and dataKey
// must still be readable, so this comes before a DiaryKey takes it over.
void Wrap(const SecureBuffer& dataKey, const SecureBuffer& wrapKey, std::string& header,
          size_t slotAt, size_t nonceAt, size_t wrappedAt) {
    const std::string data = WrapData(header, slotAt, wrappedAt);
    unsigned char* h = Bytes(header);
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + wrappedAt, nullptr, dataKey.Data(), kKeySize,
                                               Bytes(data), data.size(), nullptr, h + nonceAt,
                                               wrapKey.Data());
}

// False when the wrapping key, the nonce, the associated data or the wrapped bytes differ from
// those of Wrap; which of them it was cannot be told. dataKey must come in valid, with room for
// kKeySize bytes.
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
    // The order matters: DeriveKey reads the salt and limits back from the header, and Wrap
    // authenticates every field before the wrapped key. On failure the header is left half filled
    // and the callers drop it.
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
    // The caller's buffer is replaced before the later steps can fail, so what it holds counts
    // only when the whole operation succeeds.
    recovery = SecureBuffer(kRecoveryKeySize);
    if (!recovery.Valid())
        return false;
    g_random(recovery.Data(), kRecoveryKeySize);
    unsigned char* h = Bytes(header);
    h[kRecoveryKindAt] = kRecoverySlot;
    h[kRecoveryDerivationAt] = kRecoveryDerivation;
    // A new salt gives a new wrapping key. Like the nonce, it has to be in the header before
    // RecoveryWrapKey and Wrap read it.
    g_random(h + kRecoverySaltAt, kRecoveryNonceAt - kRecoverySaltAt);
    g_random(h + kRecoveryNonceAt, kRecoveryWrappedKeyAt - kRecoveryNonceAt);
    const SecureBuffer wrapKey = RecoveryWrapKey(recovery, header);
    if (!wrapKey.Valid())
        return false;
    Wrap(dataKey, wrapKey, header, kRecoveryKindAt, kRecoveryNonceAt, kRecoveryWrappedKeyAt);
    return true;
}

std::string NewHeader() {
    // The zero fill matters: a recovery slot left all zero is how CheckHeader recognises a diary
    // without a recovery key.
    std::string header(kKeyHeaderSize, '\0');
    unsigned char* h = Bytes(header);
    std::memcpy(h, kMagic, kMagicSize);
    h[kVersionAt] = kVersion;
    h[kSlotCountAt] = kSlotCount;
    return header;
}

bool AllZero(const unsigned char* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](unsigned char c) { return c == 0; });
}

} // namespace

// Needs only the bytes up to the version. A start too short to hold one gets the current size, so
// that the caller's own length check refuses it. The cast keeps versions above 127 from comparing
// as negative.
size_t KeyHeaderSize(std::string_view fileStart) {
    return fileStart.size() > kVersionAt &&
                   static_cast<unsigned char>(fileStart[kVersionAt]) == v1::kVersion
               ? v1::kKeyHeaderSize
               : kKeyHeaderSize;
}

SecureBuffer RecoveryKeyText(const SecureBuffer& key) {
    // The text opens the diary as the key does, so it too lives in guarded memory, with a
    // terminator. The result is invalid when key is too short or the memory could not be had.
    SecureBuffer text(kRecoveryTextSize + 1);
    if (!text.Valid() || key.Size() < kRecoveryKeySize)
        return SecureBuffer();
    char* out = reinterpret_cast<char*>(text.Data());
    for (size_t group = 0; group < kRecoveryGroups; ++group) {
        // Two bytes, high one first, make a number that is multiplied by 11 so that typing errors
        // show: bytes 0x12 0x34 are 4660, times 11 is 51260, written 051260.
        unsigned long value =
            (static_cast<unsigned long>(key.Data()[2 * group]) << 8 | key.Data()[2 * group + 1]) *
            11;
        // Filled from the right, which keeps the leading zeros. A group takes 7 places, its six
        // digits and the dash; the last group has no dash.
        for (size_t digit = kGroupDigits; digit-- > 0;) {
            out[group * 7 + digit] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        if (group + 1 < kRecoveryGroups)
            out[group * 7 + kGroupDigits] = '-';
    }
    out[kRecoveryTextSize] = '\0';
    return text;
}

RecoveryKeyParse ParseRecoveryKey(std::string_view text, SecureBuffer& key, int& group) {
    // group is set only for kMistypedGroup, and key only for kOk. After kOk the key can still be
    // invalid, when its guarded memory could not be had, so the caller has to test it.
    unsigned long values[kRecoveryGroups] = {};
    size_t digits = 0;
    for (const char c : text) {
        // Separators are skipped wherever they stand: only the count of digits matters, not how
        // they were grouped.
        if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c < '0' || c > '9') {
            sodium_memzero(values, sizeof values);
            return RecoveryKeyParse::kNotDigits;
        }
        // Digits past the last group are counted but not stored, which keeps the index in range
        // and still ends in kWrongLength.
        if (digits < kRecoveryGroups * kGroupDigits)
            values[digits / kGroupDigits] = values[digits / kGroupDigits] * 10 + (c - '0');
        ++digits;
    }
    RecoveryKeyParse result = RecoveryKeyParse::kOk;
    if (digits != kRecoveryGroups * kGroupDigits)
        result = RecoveryKeyParse::kWrongLength;
    for (size_t i = 0; result == RecoveryKeyParse::kOk && i < kRecoveryGroups; ++i) {
        // A single wrong digit or two swapped neighbours never changes a group by a multiple of
        // 11: 051260 typed as 051620 leaves remainder 8. The second test refuses multiples too
        // large for two bytes, such as 65536 * 11 = 720896. The first bad group is reported,
        // counted from 1.
        if (values[i] % 11 != 0 || values[i] / 11 > 0xFFFF) {
            group = static_cast<int>(i) + 1;
            result = RecoveryKeyParse::kMistypedGroup;
        }
    }
    if (result == RecoveryKeyParse::kOk) {
        SecureBuffer parsed(kRecoveryKeySize);
        if (parsed.Valid()) {
            for (size_t i = 0; i < kRecoveryGroups; ++i) {
                // Undoes RecoveryKeyText: 51260 / 11 = 4660, which is 0x12 and 0x34.
                parsed.Data()[2 * i] = static_cast<unsigned char>(values[i] / 11 >> 8);
                parsed.Data()[2 * i + 1] = static_cast<unsigned char>(values[i] / 11);
            }
        }
        key = std::move(parsed);
    }
    // The array is ordinary stack memory that holds the key's digits, so both ways out clear it.
    // sodium_memzero is not optimised away, as a plain memset before a return may be.
    sodium_memzero(values, sizeof values);
    return result;
}

std::string ReadFileStart(ByteSource& source) {
    std::string start(kKeyHeaderSize, '\0');
    // A file shorter than a header gives just the bytes it has; CheckHeader and Opens test the
    // length themselves.
    start.resize(ReadFully(source, &start[0], start.size()));
    return start;
}

bool LimitsAllowed(const KdfLimits& limits) {
    // A file's limits are read before any secret has vouched for them, so the upper bounds cap the
    // memory and time a header can ask for. The lower bounds are the least that Argon2id accepts.
    return limits.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           limits.opsLimit <= kMaxOpsLimit &&
           limits.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           limits.memLimit <= kMaxMemLimit;
}

bool IsProtected(std::string_view fileStart) {
    return fileStart.size() >= kMagicSize && std::memcmp(fileStart.data(), kMagic, kMagicSize) == 0;
}

RandomSource SetRandomSource(RandomSource source) {
    // Null puts the default back. The former source is returned so that a test can restore it.
    return std::exchange(g_random, source ? source : DefaultRandom);
}

KeyDerivation SetKeyDerivation(KeyDerivation derivation) {
    return std::exchange(g_derive, derivation ? derivation : crypto_pwhash);
}

DiaryKey::DiaryKey(SecureBuffer dataKey, std::string header, std::string earlier)
    : m_dataKey(std::move(dataKey)), m_header(std::move(header)), m_earlier(std::move(earlier)) {
    // From here on the data key is unreadable, and each use has to pair ReadOnly with NoAccess.
    // Wrapping under a slot must therefore be done before the buffer is moved in.
    m_dataKey.NoAccess();
}

// The mac key is a subkey derived from the data key, so the data key itself is not used as a hash
// key. The mac covers the first kMacAt bytes, both slots included, and header must be at least
// that long. On false nothing has been written to out.
bool DiaryKey::Mac(std::string_view header, unsigned char* out) const {
    SecureBuffer macKey(kKeySize);
    if (!macKey.Valid() || !m_dataKey.Valid())
        return false;
    m_dataKey.ReadOnly();
    crypto_kdf_derive_from_key(macKey.Data(), kKeySize, 1, kMacContext, m_dataKey.Data());
    m_dataKey.NoAccess();
    crypto_generichash(out, kMacSize, Bytes(header), kMacAt, macKey.Data(), kKeySize);
    return true;
}

bool DiaryKey::Seal(std::string& header) const {
    // The mac goes first because the hash covers it. Any later change to the slots would need both
    // again.
    if (!Mac(header, Bytes(header) + kMacAt))
        return false;
    Hash(header, kKeyHeaderSize, Bytes(header) + kHashAt);
    return true;
}

std::unique_ptr<DiaryKey> DiaryKey::Create(std::string_view password, const KdfLimits& limits,
                                           SecureBuffer* recovery) {
    if (!LimitsAllowed(limits) || !SodiumReady())
        return nullptr;
    std::string header = NewHeader();
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    // The data key is random and does not depend on the password, which only wraps it. That is
    // what lets several secrets open the same diary.
    g_random(dataKey.Data(), kKeySize);
    if (!PutPasswordSlot(header, dataKey, password, limits))
        return nullptr;
    if (recovery && !PutRecoverySlot(header, dataKey, *recovery))
        return nullptr;
    // The slots are wrapped by now, since the move locks the data key. The header is stored last
    // because its mac can be computed only by an object that holds the key.
    std::unique_ptr<DiaryKey> key(new DiaryKey(std::move(dataKey), std::string()));
    if (!key->Seal(header))
        return nullptr;
    key->m_header = std::move(header);
    return key;
}

std::unique_ptr<DiaryKey> DiaryKey::WithPassword(std::string_view password,
                                                 const KdfLimits& limits) const {
    if (!LimitsAllowed(limits) || !m_dataKey.Valid())
        return nullptr;
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    // The slot is wrapped from a readable copy in a guarded buffer of its own, so this key's
    // memory is unlocked only for the copying. The result holds the same data key bytes.
    m_dataKey.ReadOnly();
    std::memcpy(dataKey.Data(), m_dataKey.Data(), kKeySize);
    m_dataKey.NoAccess();
    // Starting from the current header keeps the recovery slot, whose wrap does not depend on the
    // password slot. This object is not changed, so after a null result it works as before.
    std::string header = m_header;
    if (!PutPasswordSlot(header, dataKey, password, limits))
        return nullptr;
    std::unique_ptr<DiaryKey> key(new DiaryKey(std::move(dataKey), std::string(), m_earlier));
    if (!key->Seal(header))
        return nullptr;
    key->m_header = std::move(header);
    return key;
}

std::unique_ptr<DiaryKey> DiaryKey::WithNewRecoveryKey(SecureBuffer& recovery) const {
    if (!m_dataKey.Valid())
        return nullptr;
    SecureBuffer dataKey(kKeySize);
    if (!dataKey.Valid())
        return nullptr;
    m_dataKey.ReadOnly();
    std::memcpy(dataKey.Data(), m_dataKey.Data(), kKeySize);
    m_dataKey.NoAccess();
    // The password slot is carried over as it stands, so no password is needed here. The mac and
    // the hash are made anew, as both cover the new recovery slot.
    std::string header = m_header;
    if (!PutRecoverySlot(header, dataKey, recovery))
        return nullptr;
    std::unique_ptr<DiaryKey> key(new DiaryKey(std::move(dataKey), std::string(), m_earlier));
    if (!key->Seal(header))
        return nullptr;
    key->m_header = std::move(header);
    return key;
}

bool DiaryKey::Opens(std::string_view fileStart) const {
    const size_t size = KeyHeaderSize(fileStart);
    if (fileStart.size() < size)
        return false;
    const std::string_view header = fileStart.substr(0, size);
    // An exact match needs no mac, and an empty m_earlier cannot match a header of full size. A
    // header opened by its recovery key although its limits are refused is not sound below, so it
    // passes only here.
    if (header == m_header || header == m_earlier)
        return true;
    // The earlier layout has no mac to test, so one of its headers is accepted only by the
    // comparison above.
    if (size != kKeyHeaderSize || CheckHeader(header).state != HeaderState::kSound)
        return false;
    unsigned char mac[kMacSize];
    // Another header passes when its mac fits this data key, as that of a file saved before a
    // password change does.
    return Mac(header, mac) && sodium_memcmp(mac, Bytes(header) + kMacAt, kMacSize) == 0;
}

HeaderCheck CheckHeader(std::string_view fileStart) {
    HeaderCheck check;
    if (fileStart.size() <= kVersionAt)
        return check;
    // Each state is set just before the test that it names, so an early return already carries the
    // right answer.
    check.state = HeaderState::kNoLibrary;
    if (!SodiumReady())
        return check;
    check.state = HeaderState::kNotProtected;
    if (!IsProtected(fileStart))
        return check;
    check.version = static_cast<unsigned char>(fileStart[kVersionAt]);
    check.state = HeaderState::kNewerVersion;
    // Judged before size and hash, because a newer version's layout is not known here.
    if (check.version > kVersion)
        return check;
    const bool earlier = check.version == v1::kVersion;
    const size_t size = earlier ? v1::kKeyHeaderSize : kKeyHeaderSize;
    check.state = HeaderState::kCut;
    if (fileStart.size() < size)
        return check;
    const std::string_view header = fileStart.substr(0, size);
    const unsigned char* h = Bytes(header);
    unsigned char hash[kHashSize];
    Hash(header, size, hash);
    check.state = HeaderState::kHashMismatch;
    // The fields below are read only once the hash matches, so plain damage is reported as such
    // and not as odd slots or limits.
    if (sodium_memcmp(hash, h + size - kHashSize, kHashSize) != 0)
        return check;
    const size_t kdfAt = earlier ? v1::kKdfAt : kKdfAt;
    const size_t opsAt = earlier ? v1::kOpsLimitAt : kOpsLimitAt;
    const size_t memAt = earlier ? v1::kMemLimitAt : kMemLimitAt;
    check.kdf = h[kdfAt];
    check.limits = {GetLittleEndian(h + opsAt, 4), GetLittleEndian(h + memAt, 8)};
    check.recovery = !earlier && h[kRecoveryKindAt] == kRecoverySlot;
    // An empty slot must be zero all the way to the mac; stray bytes after a zero kind make it
    // kBadSlots.
    const bool emptyRecovery = !earlier && h[kRecoveryKindAt] == 0 &&
                               AllZero(h + kRecoveryKindAt, kMacAt - kRecoveryKindAt);
    // The slots are judged before the limits, so kLimitsRefused also means that the recovery slot
    // is well formed. OpenWithRecoveryKey relies on this.
    if (check.version != kVersion && !earlier)
        check.state = HeaderState::kUnknownVersion;
    else if (!earlier && (h[kSlotCountAt] != kSlotCount || h[kPasswordKindAt] != kPasswordSlot ||
                          !(emptyRecovery ||
                            (check.recovery && h[kRecoveryDerivationAt] == kRecoveryDerivation))))
        check.state = HeaderState::kBadSlots;
    else if (check.kdf != crypto_pwhash_ALG_ARGON2ID13)
        check.state = HeaderState::kUnknownKdf;
    else if (!LimitsAllowed(check.limits))
        check.state = HeaderState::kLimitsRefused;
    else
        check.state = HeaderState::kSound;
    return check;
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

    // The slow step, reached only with a sound header whose limits are allowed.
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
        // Copies the derivation's id, both limits and the salt in one run, so those fields must
        // have the same order and sizes in both layouts.
        std::memcpy(h + kKdfAt, header.data() + v1::kKdfAt, v1::kNonceAt - v1::kKdfAt);
        // The wrapping key is the same as in the old header, so the nonce must be new: a nonce
        // must not be used twice under one key.
        g_random(h + kNonceAt, kWrappedKeyAt - kNonceAt);
        Wrap(dataKey, passwordKey, current, kPasswordKindAt, kNonceAt, kWrappedKeyAt);
        // The old header is kept so that Opens still recognises the file on disk, which stays in
        // the earlier layout until it is saved again.
        std::unique_ptr<DiaryKey> opened(
            new DiaryKey(std::move(dataKey), std::string(), std::string(header)));
        if (!opened->Seal(current))
            return OpenResult::NoMemory;
        opened->m_header = std::move(current);
        key = std::move(opened);
        return OpenResult::Opened;
    }
    return OpenSlot(header, kPasswordKindAt, passwordKey, std::move(dataKey), key);
}

// The last step of both ways in. dataKey arrives as an empty buffer to unwrap into, and kindAt
// picks the slot's offsets. The caller's key is replaced only at the very end, so after a failure
// it still holds what it held.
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
    // The unwrap vouches for one slot only; the mac shows that the rest of the header belongs to
    // the same data key.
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
    // Also false for the earlier layout, which has no recovery slot; that is why the current
    // header size can be used below.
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
    if (!state.Valid() || !m_dataKey.Valid())
        return false;
    m_dataKey.ReadOnly();
    // Writes a new random stream header into streamHeader, so two saves under one data key are
    // different streams. The state holds all that the stream needs, and the data key can be locked
    // again at once.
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
    m_dataKey.NoAccess();
    return result == 0;
}

ProtectedSink::ProtectedSink(ByteSink& inner, const DiaryKey& key, std::string_view additionalData)
    : m_inner(inner), m_key(key), m_additionalData(additionalData),
      m_state(sizeof(crypto_secretstream_xchacha20poly1305_state)) {
    // Room for a whole chunk from the start: a growing vector would leave copies of the plain text
    // behind in freed memory.
    m_plain.reserve(kPlainChunkSize);
}

ProtectedSink::~ProtectedSink() {
    // Plain text is left here when the sink goes without Finish; the file then lacks its final
    // chunk and will not read as whole.
    if (!m_plain.empty())
        sodium_memzero(m_plain.data(), m_plain.size());
}

bool ProtectedSink::Start() {
    // Write and Finish both come through here, so the header goes out once, before the first
    // chunk. A failure sticks: each later call returns false.
    if (m_started)
        return !m_failed;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    std::string head = m_key.Header();
    // Makes room for the stream header, which StartPush writes right behind the key header; both
    // go out in one write.
    head.resize(kStreamAt);
    m_failed = !m_key.StartPush(m_state, Bytes(head) + kKeyHeaderSize) || !m_inner.Write(head);
    return !m_failed;
}

// Writes size + kChunkOverhead bytes through m_cipher, so size must not exceed kPlainChunkSize.
// The additional data is authenticated with each chunk but not stored, so the reader has to supply
// the same bytes.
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
    // With an empty buffer, two and a half chunks become two direct pushes and half a chunk kept.
    // If half a chunk was waiting, one more chunk fills it up, goes out, and leaves half a chunk
    // again.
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
    // To be called once, after the last Write. Write never leaves a full chunk behind, so the
    // final one is always short, and the reader counts on that. A text of exactly two chunks gets
    // a third without plain text, kChunkOverhead bytes long.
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
    // Pull takes a short count to be the file's end, so partial reads of the inner source have to
    // be gathered here.
    return ReadFully(m_inner, reinterpret_cast<char*>(buffer), size);
}

bool ProtectedSource::Start() {
    if (m_started)
        return !m_ended;
    m_started = true;
    m_cipher.resize(kCipherChunkSize);
    // The version tells the key header's size; the stream header follows it.
    std::string head(kVersionAt + 1, '\0');
    // Reads no further than the version, because the two layouts differ in size and bytes taken
    // beyond the headers would be missing from the stream.
    m_ended = ReadInner(Bytes(head), head.size()) != head.size();
    if (m_ended)
        return false;
    const size_t headerSize = KeyHeaderSize(head);
    // Growing the string keeps the bytes already read, so the rest is read in behind them.
    head.resize(headerSize + kStreamHeaderSize);
    // A file under another key (or a changed header) cannot be this stream.
    m_ended = ReadInner(Bytes(head) + kVersionAt + 1, head.size() - kVersionAt - 1) !=
                  head.size() - kVersionAt - 1 ||
              !m_key.Opens(head) || !m_key.StartPull(m_state, Bytes(head) + headerSize);
    return !m_ended;
}

bool ProtectedSource::Pull(unsigned char* out, size_t& size) {
    if (!Start() || m_ended)
        return false;
    // out must have room for kPlainChunkSize bytes.
    const size_t got = ReadInner(m_cipher.data(), kCipherChunkSize);
    unsigned long long plainSize = 0;
    unsigned char tag = 0;
    // Ended until proven otherwise: every failure below leaves it set, so nothing is read after a
    // bad chunk. A file cut right after a full chunk gives 0 bytes here and fails without m_whole
    // being set.
    m_ended = true;
    if (got < kChunkOverhead ||
        crypto_secretstream_xchacha20poly1305_pull(
            reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(m_state.Data()), out,
            &plainSize, &tag, m_cipher.data(), got, Bytes(m_additionalData),
            m_additionalData.size()) != 0)
        return false;
    // Only a short chunk, the file's last, may be final; it must be.
    const bool full = got == kCipherChunkSize;
    // A full chunk must carry the ordinary tag and a short one the final tag, which matches how
    // the sink writes them.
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
            // The final chunk may hold no plain text; the loop then pulls once more, finds the end
            // and returns 0. A return of 0 means the end or a failure, and only Finish tells
            // which.
            while (got == 0 && Pull(out, got)) {
            }
            return got;
        }
        m_plain.resize(kPlainChunkSize);
        m_plainPos = m_plainSize = 0;
        while (m_plainSize == 0 && Pull(m_plain.data(), m_plainSize)) {
        }
    }
    // Hands out what is left of the buffered chunk, perhaps less than was asked for. After a
    // failed Pull both positions are 0, so nothing is copied.
    const size_t taken = std::min(size, m_plainSize - m_plainPos);
    std::memcpy(out, m_plain.data() + m_plainPos, taken);
    m_plainPos += taken;
    return taken;
}

bool ProtectedSource::Finish() {
    if (!m_started)
        Start();
    // Reads on to the end so that each remaining chunk is authenticated, dropping the plain text
    // that was not read.
    m_plain.resize(kPlainChunkSize);
    size_t got = 0;
    while (Pull(m_plain.data(), got)) {
    }
    // The buffer was overwritten, so a later Read must not take its bytes for unread text.
    m_plainPos = m_plainSize = 0;
    return m_whole;
}

} // namespace protect
