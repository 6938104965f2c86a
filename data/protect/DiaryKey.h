// The data key of a protected diary and its key header: the slots that
// wrap it once per way in (the password's, the recovery key's), their
// opening, and the header's mac under the data key.
//
// Every save starts a new stream under the same data key. A new password
// rewraps that key; only a diary that was not protected gets a new one.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/SecureBuffer.h"
#include "data/protect/ProtectedLayout.h"

namespace protect {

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

    // The one reseal of a data key, behind Create, WithPassword and
    // WithNewRecoveryKey, and for a new password and recovery key at once:
    // the data key of from (a new one when from is null, for a diary that
    // was not protected) under its header with a new password slot when a
    // password is given and a new recovery key, put in recovery, when that
    // is given. Null as Create, or when from is null and no password is
    // given.
    static std::unique_ptr<DiaryKey> Reseal(const DiaryKey* from,
                                            std::optional<std::string_view> password,
                                            SecureBuffer* recovery,
                                            const KdfLimits& limits = kDefaultLimits);

    // Whether the key header at the start of fileStart is one of this data
    // key's: any header it authenticates (an earlier password's, too), or
    // the earlier layout's header it was opened from.
    bool Opens(std::string_view fileStart) const;

    const std::string& Header() const { return m_header; }

private:
    friend class ProtectedSink;
    friend class ProtectedSource;

    DiaryKey(SecureBuffer dataKey, std::string header, std::string earlier = std::string());
    // Calls use with the data key's bytes, readable only meanwhile: the one
    // place its guarded memory is unlocked. False when there is no key or
    // use returns false.
    template <typename Use> bool UseDataKey(Use use) const;
    // Starts a stream (state in guarded memory) with the data key.
    bool StartPush(SecureBuffer& state, unsigned char* streamHeader) const;
    bool StartPull(SecureBuffer& state, const unsigned char* streamHeader) const;
    // Opens the slot at kindAt of a sound header with its wrapping key into
    // dataKey, and checks the header's mac under what it opened.
    static OpenResult OpenSlot(std::string_view header, size_t kindAt, const SecureBuffer& wrapKey,
                               SecureBuffer dataKey, std::unique_ptr<DiaryKey>& key);
    // The header's mac under this data key, into out.
    bool Mac(std::string_view header, unsigned char* out) const;
    // The key under header, its slots being filled: the header's mac and
    // hash sealed. Null when the memory for the mac could not be had.
    static std::unique_ptr<DiaryKey> Seal(SecureBuffer dataKey, std::string header,
                                          std::string earlier);

    SecureBuffer m_dataKey; // unreadable between uses
    std::string m_header;   // the key header, kKeyHeaderSize bytes
    std::string m_earlier;  // the earlier layout's header it was opened from, if so
};

} // namespace protect
