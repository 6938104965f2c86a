// The layout of a diary file protected by a password, and what its key
// header tells without any key. The layout, in this order:
//
//     magic        "99999999" NUL: a record count no file can hold, so a
//                  reader of the plain layout stops at an unexpected end
//     version      1 byte, 2
//     slot count   1 byte, 2: one wrapped copy of the data key per way in
//     password slot
//       kind       1 byte, 1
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
//       derivation 1 byte, 1: BLAKE2b of the recovery key keyed with the salt
//       salt       16 bytes
//       nonce      24 bytes
//       wrapped    48 bytes, as the password's, under the recovery key's key
//     mac          32 bytes: BLAKE2b keyed with a subkey of the data key, of
//                  every byte above, so that once a slot opens no field can
//                  have been changed nor a slot swapped
//     hash         32 bytes: BLAKE2b of every byte above, so that a damaged
//                  header is told apart from a wrong password
//     stream       the plain layout's bytes as a secretstream under the data
//                  key: its 24-byte header, then chunks of exactly
//                  kPlainChunkSize plain bytes, the last shorter (possibly
//                  empty) and tagged final; nothing may follow it
//
// Version 1, the earlier layout, had one password slot without kind, count
// or mac (namespace v1 below); it is still read, and a key opened from it
// writes the layout above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStreams.h"

namespace protect {

constexpr size_t kPlainChunkSize = 65536;
constexpr size_t kMagicSize = 9;
constexpr unsigned char kVersion = 2;
constexpr unsigned char kSlotCount = 2;
constexpr unsigned char kPasswordSlot = 1;
constexpr unsigned char kRecoverySlot = 2;
constexpr unsigned char kRecoveryDerivation = 1;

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
constexpr size_t kRecoveryKindAt = kWrappedKeyAt + 32 + 16;
constexpr size_t kRecoveryDerivationAt = kRecoveryKindAt + 1;
constexpr size_t kRecoverySaltAt = kRecoveryDerivationAt + 1;
constexpr size_t kRecoveryNonceAt = kRecoverySaltAt + 16;
constexpr size_t kRecoveryWrappedKeyAt = kRecoveryNonceAt + 24;
constexpr size_t kMacAt = kRecoveryWrappedKeyAt + 32 + 16;
constexpr size_t kHashAt = kMacAt + 32;
constexpr size_t kKeyHeaderSize = kHashAt + 32;
constexpr size_t kStreamHeaderSize = 24;
constexpr size_t kChunkOverhead = 17; // a stream chunk's tag and MAC
constexpr size_t kStreamAt = kKeyHeaderSize + kStreamHeaderSize;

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
// current one's unless it tells version 1.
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
