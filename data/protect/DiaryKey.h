// The data key of a protected diary and its key header: the slots that
// seal it once per way in (the password's, the recovery key's), their
// opening, and the header's mac under the data key.
//
// Every save starts a new stream under the same data key. A new password
// or a new recovery key makes a new data key, so that an older file and
// an old secret read nothing saved after the change; the new key is sealed
// to the recovery key's public half, which the header keeps, and under the
// password's derived key, which the key keeps while it is held, so that
// neither has to be typed again.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/SecureBuffer.h"
#include "data/protect/ProtectedLayout.h"

namespace protect {

// Where the salt, the data key, the recovery key and the wrap's nonce come
// from: libsodium's randombytes_buf unless a test puts a fixed source in;
// returns the source it replaces. (The stream header and the sealed box's
// own key pair come from libsodium's own source.)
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
// password is its UTF-8 bytes as given, not normalised; it is not kept,
// only the key derived from it. A recovery key is its 16 bytes in guarded
// memory.
class DiaryKey {
public:
    // A new data key for a diary that was not protected, sealed for the
    // password under a new salt; with recovery, a new recovery key too, put
    // there (else the recovery slot stays empty). Null when the limits are
    // not allowed or the memory for the derivation could not be had.
    static std::unique_ptr<DiaryKey> Create(std::string_view password,
                                            const KdfLimits& limits = kDefaultLimits,
                                            SecureBuffer* recovery = nullptr);
    // Opens the header at the start of fileStart with the password. Only
    // Opened sets key. The limits are checked before any derivation; a
    // derivation that fails (its memory could not be had) gives NoMemory.
    // A header of an earlier version gives its data key under a header of
    // the current one (its recovery slot carried from version 2).
    static OpenResult Open(std::string_view fileStart, std::string_view password,
                           std::unique_ptr<DiaryKey>& key);
    // Opens it with a recovery key instead; a diary without one gives
    // WrongPassword. The key then knows no password: a new data key needs a
    // new one.
    static OpenResult OpenWithRecoveryKey(std::string_view fileStart, const SecureBuffer& recovery,
                                          std::unique_ptr<DiaryKey>& key);

    // A new data key under a new password (new salt), the recovery key
    // kept; null as Reseal.
    std::unique_ptr<DiaryKey> WithPassword(std::string_view password,
                                           const KdfLimits& limits = kDefaultLimits) const;
    // A new data key with a new recovery key, put in recovery, the password
    // kept: the old recovery key opens nothing saved under the result.
    std::unique_ptr<DiaryKey> WithNewRecoveryKey(SecureBuffer& recovery) const;

    // The one place a diary's data key is made, behind Create, WithPassword
    // and WithNewRecoveryKey, and for a new password and recovery key at
    // once: a new random data key, sealed under a new password slot when a
    // password is given (else under from's password, its salt and limits
    // kept) and to a new recovery key, put in recovery, when that is given
    // (else to from's, if it has one). Null as Create; when from is null and
    // no password is given; when no password is given and from does not
    // keep its password; when no recovery key is asked and from does not
    // keep its recovery key.
    static std::unique_ptr<DiaryKey> Reseal(const DiaryKey* from,
                                            std::optional<std::string_view> password,
                                            SecureBuffer* recovery,
                                            const KdfLimits& limits = kDefaultLimits);

    // Whether a new data key can be sealed for the current password without
    // it being typed: false for a key its recovery key opened.
    bool KeepsPassword() const { return m_passwordKey.Valid(); }
    // Whether a new data key can be sealed to the recovery key without it
    // being typed: false when the recovery slot is one carried from a
    // version 2 file, which opens that file's data key alone. True without
    // a recovery key.
    bool KeepsRecoveryKey() const;

    // Whether the key header at the start of fileStart is one of this data
    // key's: any header it authenticates, or the earlier layout's header it
    // was opened from.
    bool Opens(std::string_view fileStart) const;

    const std::string& Header() const { return m_header; }

private:
    friend class ProtectedSink;
    friend class ProtectedSource;

    DiaryKey(SecureBuffer dataKey, SecureBuffer passwordKey, std::string header,
             std::string earlier = std::string());
    // Calls use with the data key's bytes, readable only meanwhile: the one
    // place its guarded memory is unlocked. False when there is no key or
    // use returns false.
    template <typename Use> bool UseDataKey(Use use) const;
    // Starts a stream (state in guarded memory) under the key header this
    // key writes, or the one a file begins with.
    bool StartPush(SecureBuffer& state, unsigned char* streamHeader) const;
    bool StartPull(SecureBuffer& state, std::string_view keyHeader,
                   const unsigned char* streamHeader) const;
    // The header's mac under this data key, into out.
    bool Mac(std::string_view header, unsigned char* out) const;
    // The key under header, its slots being filled: the header's mac and
    // hash sealed. Null when the memory for the mac could not be had.
    static std::unique_ptr<DiaryKey> Seal(SecureBuffer dataKey, SecureBuffer passwordKey,
                                          std::string header, std::string earlier);

    SecureBuffer m_dataKey;     // unreadable between uses
    SecureBuffer m_passwordKey; // the password's derived key, when known; likewise
    std::string m_header;       // the key header, kKeyHeaderSize bytes
    std::string m_earlier;      // the earlier version's header it was opened from, if so
};

} // namespace protect
