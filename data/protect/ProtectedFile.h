// A diary file protected by a password. The layout, in this order:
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
//
// Every save starts a new stream under the same data key. A new password
// rewraps that key; only a diary that was not protected gets a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStreams.h"
#include "base/SecureBuffer.h"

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
constexpr size_t kKdfAt = kVersionAt + 1;
constexpr size_t kOpsLimitAt = kKdfAt + 1;
constexpr size_t kMemLimitAt = kOpsLimitAt + 4;
constexpr size_t kSaltAt = kMemLimitAt + 8;
constexpr size_t kNonceAt = kSaltAt + 16;
constexpr size_t kWrappedKeyAt = kNonceAt + 24;
constexpr size_t kHashAt = kWrappedKeyAt + 32 + 16;
constexpr size_t kKeyHeaderSize = kHashAt + 32;
} // namespace v1

// The key header's size for the version at the start of fileStart: the
// current one's unless it tells version 1.
size_t KeyHeaderSize(std::string_view fileStart);

// The recovery key: 16 random bytes, written as 8 groups of 6 digits, each
// group a 16-bit value times 11 so that a mistyped group is caught before
// any key work.
constexpr size_t kRecoveryKeySize = 16;
constexpr size_t kRecoveryGroups = 8;
constexpr size_t kRecoveryTextSize = kRecoveryGroups * 7 - 1; // with dashes

// The key as "123456-234567-...", NUL-ended, in guarded memory.
SecureBuffer RecoveryKeyText(const SecureBuffer& key);

enum class RecoveryKeyParse { kOk, kNotDigits, kWrongLength, kMistypedGroup };
// Reads a recovery key typed or pasted: digits with or without dashes,
// spaces or line breaks between them. Letters or other signs give
// kNotDigits, other than 48 digits kWrongLength, a group over 720885 or not
// divisible by 11 kMistypedGroup with its number (from 1) in group. Only kOk
// sets key.
RecoveryKeyParse ParseRecoveryKey(std::string_view text, SecureBuffer& key, int& group);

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

// Where the salt, the data key and the wrap's nonce come from: libsodium's
// randombytes_buf unless a test puts a fixed source in; returns the source
// it replaces. (The stream header comes from libsodium's own source.)
using RandomSource = void (*)(void* buffer, size_t size);
RandomSource SetRandomSource(RandomSource source);

// How a password's key is derived: libsodium's crypto_pwhash (Argon2id)
// unless a test puts in one that fails, as the real one does when the
// memory its limits ask for cannot be had; returns the one it replaces.
using KeyDerivation = int (*)(unsigned char* out, unsigned long long outSize, const char* password,
                              unsigned long long passwordSize, const unsigned char* salt,
                              unsigned long long opsLimit, size_t memLimit, int algorithm);
KeyDerivation SetKeyDerivation(KeyDerivation derivation);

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

enum class OpenResult { Opened, WrongPassword, DamagedHeader, LimitsRefused, NoMemory };

// The data key of one protected diary, held in guarded memory and wiped when
// the holder goes, with the header every file under it begins with. The
// password is its UTF-8 bytes as given, not normalised; it is not kept. A
// recovery key is its 16 bytes in guarded memory.
class DiaryKey {
public:
    // A new data key for a diary that was not protected, wrapped for the
    // password under a new salt; with recovery, a new recovery key too, put
    // there (else the recovery slot stays empty). Null when the limits are
    // not allowed or the memory for the derivation could not be had.
    static std::unique_ptr<DiaryKey> Create(std::string_view password,
                                            const KdfLimits& limits = kDefaultLimits,
                                            SecureBuffer* recovery = nullptr);
    // Opens the header at the start of fileStart with the password. Only
    // Opened sets key. The limits are checked before any derivation; a
    // derivation that fails (its memory could not be had) gives NoMemory.
    static OpenResult Open(std::string_view fileStart, std::string_view password,
                           std::unique_ptr<DiaryKey>& key);
    // Opens it with a recovery key instead; a diary without one gives
    // WrongPassword.
    static OpenResult OpenWithRecoveryKey(std::string_view fileStart, const SecureBuffer& recovery,
                                          std::unique_ptr<DiaryKey>& key);

    // The same data key under a new password (new salt, the recovery slot
    // kept), so that earlier copies and the recovery key keep opening; null
    // as Create.
    std::unique_ptr<DiaryKey> WithPassword(std::string_view password,
                                           const KdfLimits& limits = kDefaultLimits) const;
    // The same data key with a new recovery key, put in recovery: the old
    // one no longer opens what is saved under the result.
    std::unique_ptr<DiaryKey> WithNewRecoveryKey(SecureBuffer& recovery) const;

    // Whether the key header at the start of fileStart is one of this data
    // key's: any header it authenticates (an earlier password's, too), or
    // the earlier layout's header it was opened from.
    bool Opens(std::string_view fileStart) const;

    const std::string& Header() const { return m_header; }

private:
    friend class ProtectedSink;
    friend class ProtectedSource;

    DiaryKey(SecureBuffer dataKey, std::string header, std::string earlier = std::string());
    // Starts a stream (state in guarded memory) with the data key readable
    // only meanwhile.
    bool StartPush(SecureBuffer& state, unsigned char* streamHeader) const;
    bool StartPull(SecureBuffer& state, const unsigned char* streamHeader) const;
    // Opens the slot at kindAt of a sound header with its wrapping key into
    // dataKey, and checks the header's mac under what it opened.
    static OpenResult OpenSlot(std::string_view header, size_t kindAt, const SecureBuffer& wrapKey,
                               SecureBuffer dataKey, std::unique_ptr<DiaryKey>& key);
    // The header's mac under this data key, into out.
    bool Mac(std::string_view header, unsigned char* out) const;
    // Seals the header's mac and hash, the slots being filled.
    bool Seal(std::string& header) const;

    SecureBuffer m_dataKey; // unreadable between uses
    std::string m_header;   // the key header, kKeyHeaderSize bytes
    std::string m_earlier;  // the earlier layout's header it was opened from, if so
};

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

} // namespace protect
