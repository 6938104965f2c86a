// The layout of a diary file protected by a password, and what its key
// header tells without any key. The layout, in this order:
//
//     magic        "99999999" NUL: a record count no file can hold, so a
//                  reader of the plain layout stops at an unexpected end
//     version      1 byte, 3
//     slot count   1 byte, 2: one sealed copy of the data key per way in
//     password slot
//       kind       1 byte, 1; or 3 for a slot carried unchanged from a
//                  version 2 file (opened there by its recovery key), whose
//                  associated data is as version 2 made it
//       kdf        1 byte, crypto_pwhash_ALG_ARGON2ID13
//       opslimit   4 bytes, little-endian
//       memlimit   8 bytes, little-endian, in bytes
//       salt       16 bytes
//       nonce      24 bytes, of the wrap below
//       wrapped    48 bytes: the random 32-byte data key sealed with
//                  XChaCha20-Poly1305 under the password's key; its
//                  associated data is magic, version, count and the slot's
//                  bytes above
//     recovery slot, all zero when the diary has no recovery key
//       kind       1 byte, 2
//       derivation 1 byte, 2: the recovery key's 16 bytes hashed (BLAKE2b)
//                  to the seed of an X25519 key pair
//       public key 32 bytes, the pair's public half
//       sealed     80 bytes: crypto_box_seal of the data key to it, so that
//                  a new data key is sealed to the same recovery key
//                  without the user typing it
//                  Derivation 1 is a version 2 file's slot carried
//                  unchanged (opened there by its password): salt 16 bytes,
//                  nonce 24, wrapped 48 as version 2 has them, then zeros;
//                  it opens only the data key it was made for
//     mac          32 bytes: BLAKE2b keyed with a subkey of the data key, of
//                  every byte above, so that once a slot opens no field can
//                  have been changed nor a slot swapped
//     hash         32 bytes: BLAKE2b of every byte above, so that a damaged
//                  header is told apart from a wrong password
//     stream       the plain layout's bytes as a secretstream under a key
//                  made of the data key and the mac, so that the body opens
//                  under this header alone: its 24-byte header, then chunks
//                  of exactly kPlainChunkSize plain bytes, the last shorter
//                  (possibly empty) and tagged final; nothing may follow it
//
// Every password and every recovery key has a data key of its own: a file
// saved after a change opens with nothing of an older file. Version 2 (the
// recovery key wrapping the data key with a keyed hash, the stream under
// the data key itself; namespace v2) and version 1 (one password slot
// without kind, count or mac; namespace v1) are still read, and a key
// opened from them writes the layout above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStreams.h"

namespace protect {

constexpr size_t kPlainChunkSize = 65536;
constexpr size_t kMagicSize = 9;
constexpr unsigned char kVersion = 3;
constexpr unsigned char kSlotCount = 2;
constexpr unsigned char kPasswordSlot = 1;
constexpr unsigned char kCarriedPasswordSlot = 3;
constexpr unsigned char kRecoverySlot = 2;
constexpr unsigned char kSealedDerivation = 2;
constexpr unsigned char kCarriedDerivation = 1;
constexpr size_t kDataKeySize = 32;
constexpr size_t kWrappedSize = kDataKeySize + 16;
constexpr size_t kPublicKeySize = 32;
constexpr size_t kSealedSize = kDataKeySize + 48; // with the sender's key and the tag

// Offsets of the fields above.
constexpr size_t kVersionAt = kMagicSize;
constexpr size_t kSlotCountAt = kVersionAt + 1;
constexpr size_t kPasswordKindAt = kSlotCountAt + 1;
constexpr size_t kKdfAt = kPasswordKindAt + 1;
constexpr size_t kOpsLimitAt = kKdfAt + 1;
constexpr size_t kMemLimitAt = kOpsLimitAt + 4;
constexpr size_t kSaltAt = kMemLimitAt + 8;
constexpr size_t kNonceAt = kSaltAt + 16;
constexpr size_t kWrappedKeyAt = kNonceAt + 24;
constexpr size_t kRecoveryKindAt = kWrappedKeyAt + kWrappedSize;
constexpr size_t kRecoveryDerivationAt = kRecoveryKindAt + 1;
constexpr size_t kRecoveryPublicKeyAt = kRecoveryDerivationAt + 1;
constexpr size_t kRecoverySealedAt = kRecoveryPublicKeyAt + kPublicKeySize;
constexpr size_t kMacAt = kRecoverySealedAt + kSealedSize;
constexpr size_t kHashAt = kMacAt + 32;
constexpr size_t kKeyHeaderSize = kHashAt + 32;
constexpr size_t kStreamHeaderSize = 24;
constexpr size_t kChunkOverhead = 17; // a stream chunk's tag and MAC
constexpr size_t kStreamAt = kKeyHeaderSize + kStreamHeaderSize;

namespace v2 {
constexpr unsigned char kVersion = 2;
// The password slot stood where it stands now; the recovery slot's wrap
// followed its kind and derivation, and the mac and hash it.
constexpr size_t kRecoveryKindAt = protect::kRecoveryKindAt;
constexpr size_t kRecoveryDerivationAt = protect::kRecoveryDerivationAt;
constexpr size_t kRecoverySaltAt = kRecoveryDerivationAt + 1;
constexpr size_t kRecoveryNonceAt = kRecoverySaltAt + 16;
constexpr size_t kRecoveryWrappedKeyAt = kRecoveryNonceAt + 24;
constexpr size_t kMacAt = kRecoveryWrappedKeyAt + kWrappedSize;
constexpr size_t kHashAt = kMacAt + 32;
constexpr size_t kKeyHeaderSize = kHashAt + 32;
} // namespace v2

// A recovery slot carried from version 2 keeps its bytes at their offsets.
constexpr size_t kCarriedSaltAt = v2::kRecoverySaltAt;
constexpr size_t kCarriedNonceAt = v2::kRecoveryNonceAt;
constexpr size_t kCarriedWrappedKeyAt = v2::kRecoveryWrappedKeyAt;
static_assert(v2::kMacAt <= kMacAt, "a carried slot fits the current one");

namespace v1 {
constexpr unsigned char kVersion = 1;
// The password slot's fields stood where they stand now, less the slot
// count and kind before them; the hash followed the wrapped key.
constexpr size_t kNoSlotsShift = protect::kKdfAt - (kVersionAt + 1);
constexpr size_t kKdfAt = protect::kKdfAt - kNoSlotsShift;
constexpr size_t kOpsLimitAt = protect::kOpsLimitAt - kNoSlotsShift;
constexpr size_t kMemLimitAt = protect::kMemLimitAt - kNoSlotsShift;
constexpr size_t kSaltAt = protect::kSaltAt - kNoSlotsShift;
constexpr size_t kNonceAt = protect::kNonceAt - kNoSlotsShift;
constexpr size_t kWrappedKeyAt = protect::kWrappedKeyAt - kNoSlotsShift;
constexpr size_t kHashAt = protect::kRecoveryKindAt - kNoSlotsShift;
constexpr size_t kKeyHeaderSize = kHashAt + 32;
} // namespace v1

// The key header's size for the version at the start of fileStart: the
// current one's unless it tells version 1 or 2.
size_t KeyHeaderSize(std::string_view fileStart);

struct KdfLimits {
    uint64_t opsLimit;
    uint64_t memLimit; // bytes
};
constexpr KdfLimits kDefaultLimits{3, uint64_t{64} << 20};
// Beyond these a file's limits are refused unread, so that a crafted file
// cannot hang the program; libsodium's minimums bound them from below.
constexpr uint64_t kMaxOpsLimit = 10;
constexpr uint64_t kMaxMemLimit = uint64_t{1} << 30;
bool LimitsAllowed(const KdfLimits& limits);

// A file's first bytes from the source, as many as the key header has (fewer
// when the file is shorter): enough to tell a protected file and open its key.
std::string ReadFileStart(ByteSource& source);

// Whether bytes (a file's first bytes) begin with the protected magic.
bool IsProtected(std::string_view fileStart);

// What the key header at the start of a file tells without the password,
// in the order it is checked. The version comes before the hash, since a
// later layout may put its hash elsewhere or make its header longer.
enum class HeaderState {
    kSound,
    kNoLibrary,      // libsodium cannot start
    kNotProtected,   // no magic
    kNewerVersion,   // a version above this program's: a later program wrote it
    kCut,            // shorter than the header (or than its version)
    kHashMismatch,   // the bytes are not those the hash was made of
    kUnknownVersion, // a version below this program's, under a sound hash
    kUnknownKdf,
    kLimitsRefused, // the key derivation's limits are not allowed
    kBadSlots,      // a slot count or kind no program writes
};
struct HeaderCheck {
    HeaderState state = HeaderState::kCut;
    unsigned version = 0;
    unsigned kdf = 0;
    KdfLimits limits{};    // read once the hash matched
    bool recovery = false; // a recovery slot is there
};
HeaderCheck CheckHeader(std::string_view fileStart);

// What the key and the stream share to fill and read the bytes above, in
// a namespace of their own so that no caller's names meet them.
namespace layout {
inline unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(&s[0]);
}
inline const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
uint64_t GetLittleEndian(const unsigned char* in, size_t size);
// A key header of the current version with its magic, version and slot
// count, every other byte zero.
std::string NewHeader();
// The unkeyed hash of a header of size bytes, whose hash is at its end.
void Hash(std::string_view header, size_t size, unsigned char* out);
} // namespace layout

} // namespace protect
