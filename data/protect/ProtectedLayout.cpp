/*
 * Judges the key header at the start of a protected file without any key, and supplies the byte
 * helpers for filling one. ReadFileStart fetches enough bytes for the longest layout,
 * KeyHeaderSize picks the length from the version byte, and CheckHeader cuts the header to it,
 * hashes it and only then reads the fields. The hash is unkeyed, so a match shows the bytes are
 * undamaged, not who wrote them; proving that takes the mac, which needs the data key.
 */
#include "data/protect/ProtectedLayout.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "base/SecureBuffer.h"

namespace protect {

namespace {

constexpr char kMagic[kMagicSize] = {'9', '9', '9', '9', '9', '9', '9', '9', '\0'};
constexpr size_t kHashSize = kKeyHeaderSize - kHashAt;

// The offsets are plain numbers, so these asserts tie them to libsodium's sizes: a field that
// drifts stops the build instead of overlapping its neighbour.
static_assert(kSaltAt + crypto_pwhash_argon2id_SALTBYTES == kNonceAt, "salt size");
static_assert(v1::kSaltAt + crypto_pwhash_argon2id_SALTBYTES == v1::kNonceAt, "v1 salt size");
static_assert(kNonceAt + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kWrappedKeyAt,
              "nonce size");
static_assert(v2::kRecoverySaltAt + crypto_generichash_KEYBYTES_MIN == v2::kRecoveryNonceAt,
              "recovery salt size");
static_assert(kPublicKeySize == crypto_box_PUBLICKEYBYTES, "public key size");
static_assert(kSealedSize == kDataKeySize + crypto_box_SEALBYTES, "sealed key size");
static_assert(kHashSize >= crypto_generichash_BYTES_MIN &&
                  kHashSize <= crypto_generichash_BYTES_MAX,
              "hash size");
static_assert(v1::kKeyHeaderSize - v1::kHashAt == kHashSize, "v1 hash size");
static_assert(v2::kKeyHeaderSize - v2::kHashAt == kHashSize, "v2 hash size");
// ReadFileStart reads kKeyHeaderSize bytes before it knows the version; were an older header
// longer, it would come back short and count as cut.
static_assert(v1::kKeyHeaderSize < kKeyHeaderSize && v2::kKeyHeaderSize < kKeyHeaderSize,
              "a file's start holds any version's header");

bool AllZero(const unsigned char* bytes, size_t size) {
    return std::all_of(bytes, bytes + size, [](unsigned char c) { return c == 0; });
}

// Whether the slots of a sound header of version 2 (second) or the current
// one are of kinds a program writes. Version 2 wrote one kind of each; the
// current version also carries a version 2 slot unchanged, the space it
// leaves zero.
bool SlotsKnown(const unsigned char* h, bool second) {
    if (h[kSlotCountAt] != kSlotCount)
        return false;
    const unsigned char password = h[kPasswordKindAt];
    if (password != kPasswordSlot && (second || password != kCarriedPasswordSlot))
        return false;
    // A version 2 recovery slot ends at byte 203, the current one at 227. An absent slot must be
    // zero over its whole length, not just in its kind.
    const size_t macAt = second ? v2::kMacAt : kMacAt;
    if (h[kRecoveryKindAt] == 0)
        return AllZero(h + kRecoveryKindAt, macAt - kRecoveryKindAt);
    if (h[kRecoveryKindAt] != kRecoverySlot)
        return false;
    const unsigned char derivation = h[kRecoveryDerivationAt];
    if (second)
        return derivation == kCarriedDerivation;
    // A carried slot fills only the bytes up to 203, so the 24 left before the mac must be zero.
    return derivation == kSealedDerivation ||
           (derivation == kCarriedDerivation && AllZero(h + v2::kMacAt, kMacAt - v2::kMacAt));
}

} // namespace

namespace layout {

// Goes from the last byte down, so the first ends up lowest: 00 00 00 04 gives 4, then 4 << 24,
// which is 67108864. A size above 8 would shift the top bytes out.
uint64_t GetLittleEndian(const unsigned char* in, size_t size) {
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | in[i];
    return value;
}

std::string NewHeader() {
    std::string header(kKeyHeaderSize, '\0');
    unsigned char* h = Bytes(header);
    std::memcpy(h, kMagic, kMagicSize);
    h[kVersionAt] = kVersion;
    h[kSlotCountAt] = kSlotCount;
    return header;
}

// The hash covers everything before its own 32 bytes, so size must be at least kHashSize or the
// subtraction wraps. A current header of 291 bytes is hashed over its first 259.
void Hash(std::string_view header, size_t size, unsigned char* out) {
    crypto_generichash(out, kHashSize, Bytes(header), size - kHashSize, nullptr, 0);
}

} // namespace layout

using namespace layout;

// A start too short to hold a version counts as version 0 and gets the current size, as does any
// unknown version.
size_t KeyHeaderSize(std::string_view fileStart) {
    const unsigned version =
        fileStart.size() > kVersionAt ? static_cast<unsigned char>(fileStart[kVersionAt]) : 0;
    return version == v1::kVersion   ? v1::kKeyHeaderSize
           : version == v2::kVersion ? v2::kKeyHeaderSize
                                     : kKeyHeaderSize;
}

// For an older or very short file the result also holds bytes past the key header, which
// CheckHeader cuts off.
std::string ReadFileStart(ByteSource& source) {
    std::string start(kKeyHeaderSize, '\0');
    start.resize(ReadFully(source, &start[0], start.size()));
    return start;
}

bool LimitsAllowed(const KdfLimits& limits) {
    return limits.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           limits.opsLimit <= kMaxOpsLimit &&
           limits.memLimit >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           limits.memLimit <= kMaxMemLimit;
}

bool IsProtected(std::string_view fileStart) {
    // The NUL is compared too, so nine digits in a row are not taken for the magic.
    return fileStart.size() >= kMagicSize && std::memcmp(fileStart.data(), kMagic, kMagicSize) == 0;
}

// Each state is set before the test that can fail with it, so an early return reports that test. A
// start of 9 bytes or fewer gives kCut, whatever it holds.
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
    const bool first = check.version == v1::kVersion;
    const bool second = check.version == v2::kVersion;
    const size_t size = KeyHeaderSize(fileStart);
    check.state = HeaderState::kCut;
    if (fileStart.size() < size)
        return check;
    const std::string_view header = fileStart.substr(0, size);
    const unsigned char* h = Bytes(header);
    unsigned char hash[kHashSize];
    Hash(header, size, hash);
    check.state = HeaderState::kHashMismatch;
    if (sodium_memcmp(hash, h + size - kHashSize, kHashSize) != 0)
        return check;
    // Version 1 has no slot count or kind, so its fields sit two bytes earlier: the kdf at 10
    // instead of 12.
    const size_t kdfAt = first ? v1::kKdfAt : kKdfAt;
    const size_t opsAt = first ? v1::kOpsLimitAt : kOpsLimitAt;
    const size_t memAt = first ? v1::kMemLimitAt : kMemLimitAt;
    check.kdf = h[kdfAt];
    check.limits = {GetLittleEndian(h + opsAt, 4), GetLittleEndian(h + memAt, 8)};
    // In version 1 this offset, 113, falls inside the hash, which starts at 111, so a byte there
    // could pass for a slot kind by chance.
    check.recovery = !first && h[kRecoveryKindAt] == kRecoverySlot;
    // Newer versions have already returned, so only version 0 gets here. Slots are judged before
    // the kdf and limits: a header wrong in both reports kBadSlots.
    if (check.version != kVersion && !first && !second)
        check.state = HeaderState::kUnknownVersion;
    else if (!first && !SlotsKnown(h, second))
        check.state = HeaderState::kBadSlots;
    else if (check.kdf != crypto_pwhash_ALG_ARGON2ID13)
        check.state = HeaderState::kUnknownKdf;
    else if (!LimitsAllowed(check.limits))
        check.state = HeaderState::kLimitsRefused;
    else
        check.state = HeaderState::kSound;
    return check;
}

} // namespace protect
