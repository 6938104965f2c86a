#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "base/ByteStreams.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "data/protect/RecoveryKeyText.h"

using namespace protect;

namespace {

// The lowest Argon2id cost libsodium accepts, one pass over 8192 bytes; nearly every test derives
// a key from a password several times.
constexpr KdfLimits kFast{1, 8192};
// Ends in the two UTF-8 bytes of an accented letter, so the password has to pass through as raw
// bytes, not as ASCII.
const std::string kPassword = "correct horse \xC3\xA9";
const std::string kPlain = "some diary bytes";

// Draws made since SetUp. The count is part of the seed, so the order in which code asks for
// random bytes decides what it gets.
unsigned g_draws = 0;
void FixedRandom(void* buffer, size_t size) {
    unsigned char seed[randombytes_SEEDBYTES] = {};
    // Without the count, every draw would begin with the same bytes and a new salt would equal the
    // old one. Only the low byte is kept, so draw 256 would repeat draw 0.
    seed[0] = static_cast<unsigned char>(g_draws++);
    randombytes_buf_deterministic(buffer, size, seed);
}

std::string Protect(const DiaryKey& key, const std::string& plain = kPlain) {
    std::string file;
    StringSink inner(file);
    ProtectedSink sink(inner, key);
    // A failed Write skips Finish, and EXPECT only records it: the caller still gets the partial
    // file.
    EXPECT_TRUE(sink.Write(plain) && sink.Finish());
    return file;
}

// The plain bytes, or "damage" when the stream is not whole under the key.
std::string Unprotect(const std::string& file, const DiaryKey& key) {
    StringSource inner(file);
    ProtectedSource source(inner, key);
    std::string plain, buffer(100, '\0');
    // Read gives 0 both at the end and on failure, so the loop alone cannot tell them apart;
    // Finish decides below whether the stream was whole.
    while (const size_t got = source.Read(&buffer[0], buffer.size()))
        plain.append(buffer, 0, got);
    return source.Finish() ? plain : "damage";
}

// The header's hash made anew, as a crafted edit would.
std::string Rehashed(std::string header, size_t size, size_t hashAt) {
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    // The hash covers the bytes before hashAt and fills the rest of the header up to size. It has
    // no key, so anyone can compute it; it detects accidents, while the mac has to detect edits.
    crypto_generichash(h + hashAt, size - hashAt, h, hashAt, nullptr, 0);
    return header;
}

std::string Rehashed(const std::string& header) {
    return Rehashed(header, kKeyHeaderSize, kHashAt);
}

// Gives the verdict alone and drops the opened key. The bytes may be a bare header or a whole
// file, as both are passed in.
OpenResult OpenWithPassword(const std::string& bytes, const std::string& password = kPassword) {
    std::unique_ptr<DiaryKey> opened;
    return DiaryKey::Open(bytes, password, opened);
}

OpenResult OpenWithRecovery(const std::string& bytes, const SecureBuffer& recovery) {
    std::unique_ptr<DiaryKey> opened;
    return DiaryKey::OpenWithRecoveryKey(bytes, recovery, opened);
}

std::unique_ptr<DiaryKey> Opened(const std::string& bytes, const std::string& password) {
    std::unique_ptr<DiaryKey> opened;
    EXPECT_EQ(DiaryKey::Open(bytes, password, opened), OpenResult::Opened);
    return opened;
}

std::unique_ptr<DiaryKey> OpenedWithRecovery(const std::string& bytes,
                                             const SecureBuffer& recovery) {
    std::unique_ptr<DiaryKey> opened;
    EXPECT_EQ(DiaryKey::OpenWithRecoveryKey(bytes, recovery, opened), OpenResult::Opened);
    return opened;
}

// The key header of one file before the body of another.
std::string Spliced(const std::string& headerFrom, const std::string& bodyFrom) {
    return headerFrom.substr(0, KeyHeaderSize(headerFrom)) +
           bodyFrom.substr(KeyHeaderSize(bodyFrom));
}

// A file of the second layout, made here as that program made it (under the
// tests' cheap limits): the password's wrap and the recovery key's, wrapped
// under a keyed hash of it with the slot's salt, the mac, and the stream
// under the data key itself.
std::string Version2File(const std::string& password, const SecureBuffer& recovery,
                         const std::string& plain) {
    std::string header(v2::kKeyHeaderSize, '\0');
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    std::memcpy(h, "99999999", kMagicSize);
    h[kVersionAt] = v2::kVersion;
    h[kSlotCountAt] = kSlotCount;
    h[kPasswordKindAt] = kPasswordSlot;
    h[kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    h[kOpsLimitAt] = static_cast<unsigned char>(kFast.opsLimit);
    h[kMemLimitAt + 1] = static_cast<unsigned char>(kFast.memLimit >> 8);
    randombytes_buf(h + kSaltAt, kWrappedKeyAt - kSaltAt);
    h[v2::kRecoveryKindAt] = kRecoverySlot;
    h[v2::kRecoveryDerivationAt] = kCarriedDerivation;
    randombytes_buf(h + v2::kRecoverySaltAt, v2::kRecoveryWrappedKeyAt - v2::kRecoverySaltAt);
    unsigned char dataKey[32], passwordKey[32], recoveryKey[32], macKey[32];
    randombytes_buf(dataKey, sizeof dataKey);
    EXPECT_EQ(crypto_pwhash(passwordKey, 32, password.data(), password.size(), h + kSaltAt,
                            kFast.opsLimit, kFast.memLimit, crypto_pwhash_ALG_ARGON2ID13),
              0);
    crypto_generichash(recoveryKey, 32, recovery.Data(), kRecoveryKeySize, h + v2::kRecoverySaltAt,
                       16);
    const auto wrap = [&](size_t slotAt, size_t nonceAt, size_t wrappedAt,
                          const unsigned char* wrapKey) {
        const std::string data =
            header.substr(0, kPasswordKindAt) + header.substr(slotAt, wrappedAt - slotAt);
        crypto_aead_xchacha20poly1305_ietf_encrypt(
            h + wrappedAt, nullptr, dataKey, 32,
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, h + nonceAt,
            wrapKey);
    };
    wrap(kPasswordKindAt, kNonceAt, kWrappedKeyAt, passwordKey);
    wrap(v2::kRecoveryKindAt, v2::kRecoveryNonceAt, v2::kRecoveryWrappedKeyAt, recoveryKey);
    crypto_kdf_derive_from_key(macKey, 32, 1, "tmbheadr", dataKey);
    crypto_generichash(h + v2::kMacAt, 32, h, v2::kMacAt, macKey, 32);
    header = Rehashed(header, v2::kKeyHeaderSize, v2::kHashAt);

    crypto_secretstream_xchacha20poly1305_state state;
    std::string stream(kStreamHeaderSize + plain.size() + kChunkOverhead, '\0');
    unsigned char* s = reinterpret_cast<unsigned char*>(&stream[0]);
    crypto_secretstream_xchacha20poly1305_init_push(&state, s, dataKey);
    crypto_secretstream_xchacha20poly1305_push(&state, s + kStreamHeaderSize, nullptr,
                                               reinterpret_cast<const unsigned char*>(plain.data()),
                                               plain.size(), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    return header + stream;
}

class KeySlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_draws = 0;
        // Must come before Create, which would otherwise draw its salts and keys from the former
        // source.
        m_previous = SetRandomSource(FixedRandom);
        key = DiaryKey::Create(kPassword, kFast, &recovery);
        // A fatal failure in SetUp makes googletest skip the test's body, so the tests may use key
        // without checking it.
        ASSERT_TRUE(key);
        ASSERT_TRUE(recovery.Valid());
    }
    // The source is global, so tests outside the fixture would inherit the counted one if it
    // stayed. TearDown runs even when SetUp failed.
    void TearDown() override { SetRandomSource(m_previous); }

    SecureBuffer recovery;
    std::unique_ptr<DiaryKey> key;

private:
    RandomSource m_previous = nullptr;
};

// Each field flipped as damage (the hash left) and as a crafted edit (the
// hash made anew): what the password and the recovery key then say. Only an
// edit of the slot a secret opens can look like another secret; the public
// key and the sealed key are the mac's as much as any field.
TEST_F(KeySlotsTest, AFlippedByteInEveryFieldGivesItsVerdict) {
    const OpenResult kOpened = OpenResult::Opened, kWrong = OpenResult::WrongPassword,
                     kDamaged = OpenResult::DamagedHeader, kRefused = OpenResult::LimitsRefused;
    struct Case {
        const char* name;
        size_t at;
        OpenResult password;
        OpenResult recoveryKey;
    };
    const Case crafted[] = {
        {"magic", 3, kDamaged, kDamaged},
        {"version", kVersionAt, kDamaged, kDamaged},
        {"slot count", kSlotCountAt, kDamaged, kDamaged},
        {"password slot's kind", kPasswordKindAt, kDamaged, kDamaged},
        {"kdf", kKdfAt, kDamaged, kDamaged},
        {"opslimit", kOpsLimitAt, kRefused, kDamaged},
        {"memlimit", kMemLimitAt + 3, kWrong, kDamaged},
        {"salt", kSaltAt + 5, kWrong, kDamaged},
        {"nonce", kNonceAt + 23, kWrong, kDamaged},
        {"wrapped key", kWrappedKeyAt, kWrong, kDamaged},
        {"wrapped key's tag", kRecoveryKindAt - 1, kWrong, kDamaged},
        {"recovery slot's kind", kRecoveryKindAt, kDamaged, kDamaged},
        {"recovery derivation", kRecoveryDerivationAt, kDamaged, kDamaged},
        {"public key", kRecoveryPublicKeyAt + 7, kDamaged, kWrong},
        {"public key's last byte", kRecoverySealedAt - 1, kDamaged, kWrong},
        {"sealed box's own key", kRecoverySealedAt + 3, kDamaged, kWrong},
        {"sealed data key", kRecoverySealedAt + 40, kDamaged, kWrong},
        {"sealed box's tag", kMacAt - 1, kDamaged, kWrong},
        {"mac", kMacAt, kDamaged, kDamaged},
        {"mac's last byte", kHashAt - 1, kDamaged, kDamaged},
    };
    ASSERT_EQ(OpenWithPassword(key->Header()), kOpened);
    ASSERT_EQ(OpenWithRecovery(key->Header(), recovery), kOpened);
    for (const Case& c : crafted) {
        SCOPED_TRACE(c.name);
        std::string flipped = key->Header();
        flipped[c.at] = char(flipped[c.at] ^ 1);
        // Damage: the hash no longer fits, whatever the secret.
        EXPECT_EQ(OpenWithPassword(flipped), kDamaged);
        EXPECT_EQ(OpenWithRecovery(flipped, recovery), kDamaged);
        const std::string edited = Rehashed(flipped);
        EXPECT_EQ(OpenWithPassword(edited), c.password);
        EXPECT_EQ(OpenWithRecovery(edited, recovery), c.recoveryKey);
        EXPECT_FALSE(key->Opens(edited));
    }
    for (const size_t at : {kHashAt, kKeyHeaderSize - 1}) {
        std::string flipped = key->Header();
        flipped[at] = char(flipped[at] ^ 1);
        EXPECT_EQ(OpenWithPassword(flipped), kDamaged);
        EXPECT_EQ(OpenWithRecovery(flipped, recovery), kDamaged);
    }
}

// Every byte of every kind of header the program writes (its own, and the
// two it makes of a version 2 file) flipped: damage or a refusal, never an
// opening, whichever secret is tried.
TEST_F(KeySlotsTest, EveryByteOfEveryHeaderIsAuthenticated) {
    const std::string version2 = Version2File(kPassword, recovery, kPlain);
    const std::unique_ptr<DiaryKey> byPassword = Opened(version2, kPassword);
    const std::unique_ptr<DiaryKey> byRecovery = OpenedWithRecovery(version2, recovery);
    ASSERT_TRUE(byPassword && byRecovery);
    ASSERT_EQ(Unprotect(version2, *byPassword), kPlain);
    struct Header {
        const char* name;
        std::string bytes;
        const DiaryKey& key;
    };
    const Header headers[] = {
        {"sealed recovery slot", key->Header(), *key},
        {"carried recovery slot", byPassword->Header(), *byPassword},
        {"carried password slot", byRecovery->Header(), *byRecovery},
        {"version 2", version2.substr(0, v2::kKeyHeaderSize), *byPassword},
    };
    for (const Header& header : headers) {
        SCOPED_TRACE(header.name);
        const std::string& sound = header.bytes;
        const size_t hashAt = sound.size() - 32;
        ASSERT_EQ(OpenWithPassword(sound), OpenResult::Opened);
        ASSERT_EQ(OpenWithRecovery(sound, recovery), OpenResult::Opened);
        ASSERT_TRUE(header.key.Opens(sound));
        for (size_t at = 0; at < sound.size(); ++at) {
            for (const unsigned char mask : {0x01, 0x80}) {
                SCOPED_TRACE(at);
                std::string flipped = sound;
                flipped[at] = char(flipped[at] ^ mask);
                EXPECT_EQ(OpenWithPassword(flipped), OpenResult::DamagedHeader);
                EXPECT_EQ(OpenWithRecovery(flipped, recovery), OpenResult::DamagedHeader);
                EXPECT_FALSE(header.key.Opens(flipped));
                if (at >= hashAt)
                    continue;
                const std::string edited = Rehashed(flipped, sound.size(), hashAt);
                EXPECT_NE(OpenWithPassword(edited), OpenResult::Opened);
                EXPECT_NE(OpenWithRecovery(edited, recovery), OpenResult::Opened);
                EXPECT_FALSE(header.key.Opens(edited));
            }
        }
    }
}

// A slot taken from another diary's header opens there, but the mac under
// the key it unseals tells the slots disagree.
TEST_F(KeySlotsTest, ASlotFromAnotherDiaryIsDamage) {
    SecureBuffer otherRecovery;
    // The same password, but later draws, so this diary has its own data key and recovery key.
    const std::unique_ptr<DiaryKey> other = DiaryKey::Create(kPassword, kFast, &otherRecovery);
    ASSERT_TRUE(other);
    std::string swapped = key->Header();
    // Replaces the whole recovery slot, from its kind up to the mac, with one of equal length. The
    // mac itself stays that of the first diary.
    swapped.replace(kRecoveryKindAt, kMacAt - kRecoveryKindAt, other->Header(), kRecoveryKindAt,
                    kMacAt - kRecoveryKindAt);
    swapped = Rehashed(swapped);
    // The password opens its own slot, but the mac does not cover the foreign one; the other
    // diary's recovery key unwraps a data key this mac was not made with. The first recovery key
    // fails earlier, at the unwrap.
    EXPECT_EQ(OpenWithPassword(swapped), OpenResult::DamagedHeader);
    EXPECT_EQ(OpenWithRecovery(swapped, otherRecovery), OpenResult::DamagedHeader);
    EXPECT_EQ(OpenWithRecovery(swapped, recovery), OpenResult::WrongPassword);
}

// Whoever learned the old password or the old recovery key and holds a
// file saved before the change reads nothing saved after it, by the key
// the old file gives, by the old secret, or with the old file's header put
// before the new body; the secret that was not changed keeps opening.
TEST_F(KeySlotsTest, AnOldSecretAndAnOldFileOpenNothingSavedAfterAChange) {
    struct Change {
        const char* name;
        std::function<std::unique_ptr<DiaryKey>(const std::string& before, SecureBuffer& renewed)>
            make;
        bool passwordKept;
        bool recoveryKeyKept;
    };
    const Change changes[] = {
        {"a new password",
         [&](const std::string&, SecureBuffer&) { return key->WithPassword("new one", kFast); },
         false, true},
        {"a new recovery key",
         [&](const std::string&, SecureBuffer& renewed) {
             return key->WithNewRecoveryKey(renewed);
         },
         true, false},
        {"the recovery key, then a new password",
         [&](const std::string& before, SecureBuffer&) {
             const std::unique_ptr<DiaryKey> opened = OpenedWithRecovery(before, recovery);
             return opened ? DiaryKey::Reseal(opened.get(), std::string_view("new one"), nullptr,
                                              kFast)
                           : nullptr;
         },
         false, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const std::string before = Protect(*key, "written before");
        SecureBuffer renewed;
        const std::unique_ptr<DiaryKey> changed = change.make(before, renewed);
        ASSERT_TRUE(changed);
        const std::string after = Protect(*changed, "written after the change");

        // The old file's key, as its old password or old recovery key gives it.
        const std::unique_ptr<DiaryKey> fromOldFile = Opened(before, kPassword);
        const std::unique_ptr<DiaryKey> fromOldKey = OpenedWithRecovery(before, recovery);
        ASSERT_TRUE(fromOldFile && fromOldKey);
        for (const DiaryKey* old : {key.get(), fromOldFile.get(), fromOldKey.get()}) {
            EXPECT_FALSE(old->Opens(after));
            EXPECT_EQ(Unprotect(after, *old), "damage");
            EXPECT_EQ(Unprotect(Spliced(before, after), *old), "damage");
        }
        EXPECT_EQ(OpenWithPassword(after),
                  change.passwordKept ? OpenResult::Opened : OpenResult::WrongPassword);
        EXPECT_EQ(OpenWithRecovery(after, recovery),
                  change.recoveryKeyKept ? OpenResult::Opened : OpenResult::WrongPassword);
        if (!change.passwordKept) {
            EXPECT_EQ(OpenWithPassword(after, "new one"), OpenResult::Opened);
        }
        if (renewed.Valid()) {
            EXPECT_EQ(OpenWithRecovery(after, renewed), OpenResult::Opened);
        }
        // The new key is the new file's alone: the window keeps the old one
        // for what was saved before.
        EXPECT_EQ(Unprotect(after, *changed), "written after the change");
        EXPECT_EQ(Unprotect(before, *changed), "damage");
    }
}

TEST_F(KeySlotsTest, TheRecoveryKeyOpensAFileSavedAfterTwoPasswordChanges) {
    const std::unique_ptr<DiaryKey> second = key->WithPassword("second", kFast);
    ASSERT_TRUE(second);
    const std::unique_ptr<DiaryKey> third = second->WithPassword("third", kFast);
    ASSERT_TRUE(third);
    const std::string file = Protect(*third);
    EXPECT_EQ(OpenWithPassword(file, "third"), OpenResult::Opened);
    for (const std::string& old : {kPassword, std::string("second")})
        EXPECT_EQ(OpenWithPassword(file, old), OpenResult::WrongPassword);
    const std::unique_ptr<DiaryKey> viaRecovery = OpenedWithRecovery(file, recovery);
    ASSERT_TRUE(viaRecovery);
    EXPECT_EQ(Unprotect(file, *viaRecovery), kPlain);
    // Opened so, the key knows no password: the next needs one typed.
    EXPECT_FALSE(viaRecovery->KeepsPassword());
    SecureBuffer renewed;
    EXPECT_FALSE(DiaryKey::Reseal(viaRecovery.get(), std::nullopt, &renewed, kFast));
}

// A new password and a new recovery key at once, as "Diary Password" asks
// them: one new data key, both old secrets stop.
TEST_F(KeySlotsTest, ANewPasswordAndRecoveryKeyAtOnceAreBothChanges) {
    const std::string before = Protect(*key);
    SecureBuffer newRecovery;
    const std::unique_ptr<DiaryKey> both =
        DiaryKey::Reseal(key.get(), std::string_view("new one"), &newRecovery, kFast);
    ASSERT_TRUE(both);
    ASSERT_TRUE(newRecovery.Valid());
    EXPECT_NE(sodium_memcmp(newRecovery.Data(), recovery.Data(), kRecoveryKeySize), 0);
    const std::string file = Protect(*both);
    EXPECT_EQ(OpenWithPassword(file, "new one"), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(file), OpenResult::WrongPassword);
    EXPECT_EQ(OpenWithRecovery(file, newRecovery), OpenResult::Opened);
    EXPECT_EQ(OpenWithRecovery(file, recovery), OpenResult::WrongPassword);
    EXPECT_FALSE(both->Opens(before));
}

TEST_F(KeySlotsTest, ADiaryWithoutARecoveryKeyRefusesEveryRecoveryKey) {
    const std::unique_ptr<DiaryKey> plainKey = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(plainKey);
    EXPECT_EQ(CheckHeader(plainKey->Header()).state, HeaderState::kSound);
    EXPECT_FALSE(CheckHeader(plainKey->Header()).recovery);
    EXPECT_TRUE(plainKey->KeepsRecoveryKey());
    EXPECT_EQ(OpenWithRecovery(plainKey->Header(), recovery), OpenResult::WrongPassword);
    // A password change keeps it without one.
    const std::unique_ptr<DiaryKey> changed = plainKey->WithPassword("new one", kFast);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(CheckHeader(changed->Header()).recovery);
    // An empty slot with a stray byte anywhere in it is not one the program
    // writes.
    const struct {
        const char* field;
        size_t at;
    } strays[] = {
        {"kind", kRecoveryKindAt},
        {"derivation", kRecoveryDerivationAt},
        {"public key", kRecoveryPublicKeyAt},
        {"public key's last byte", kRecoverySealedAt - 1},
        {"sealed key", kRecoverySealedAt},
        {"sealed key's last byte", kMacAt - 1},
    };
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.field);
        std::string header = plainKey->Header();
        header[stray.at] = 1;
        header = Rehashed(header);
        EXPECT_EQ(CheckHeader(header).state, HeaderState::kBadSlots);
        EXPECT_EQ(OpenWithPassword(header), OpenResult::DamagedHeader);
    }
}

// The file sealed anew by one who holds the data key, as a later build
// that allows other limits would write it: the header's mac under the data
// key, its hash, and the body under the stream key that mac gives.
std::string Resealed(std::string header, const unsigned char* dataKey, const std::string& plain) {
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    unsigned char macKey[32], streamSubkey[32], streamKey[32];
    crypto_kdf_derive_from_key(macKey, sizeof macKey, 1, "tmbheadr", dataKey);
    crypto_generichash(h + kMacAt, kHashAt - kMacAt, h, kMacAt, macKey, sizeof macKey);
    crypto_kdf_derive_from_key(streamSubkey, sizeof streamSubkey, 2, "tmbstrem", dataKey);
    crypto_generichash(streamKey, sizeof streamKey, h + kMacAt, kHashAt - kMacAt, streamSubkey,
                       sizeof streamSubkey);
    crypto_secretstream_xchacha20poly1305_state state;
    std::string stream(kStreamHeaderSize + plain.size() + kChunkOverhead, '\0');
    unsigned char* s = reinterpret_cast<unsigned char*>(&stream[0]);
    crypto_secretstream_xchacha20poly1305_init_push(&state, s, streamKey);
    crypto_secretstream_xchacha20poly1305_push(&state, s + kStreamHeaderSize, nullptr,
                                               reinterpret_cast<const unsigned char*>(plain.data()),
                                               plain.size(), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    return Rehashed(header) + stream;
}

// Password limits this build refuses to derive with (more memory than it
// allows) do not lock out the recovery key, whose slot needs no derivation.
TEST_F(KeySlotsTest, LimitsThePasswordCannotUseLeaveTheRecoveryKeyOpening) {
    // The data key was the first draw of the fixed random source.
    unsigned char dataKey[32];
    unsigned char seed[randombytes_SEEDBYTES] = {};
    randombytes_buf_deterministic(dataKey, sizeof dataKey, seed);
    std::string header = key->Header();
    const uint64_t memLimit = kMaxMemLimit + 1024;
    for (size_t i = 0; i < 8; ++i)
        header[kMemLimitAt + i] = static_cast<char>(memLimit >> (8 * i));
    const std::string sealed = Resealed(header, dataKey, kPlain);
    // The crafted header is whole: the recovery key's mac check passes it.
    ASSERT_EQ(CheckHeader(sealed).state, HeaderState::kLimitsRefused);
    EXPECT_EQ(CheckHeader(sealed).limits.memLimit, memLimit);
    EXPECT_EQ(OpenWithPassword(sealed), OpenResult::LimitsRefused);
    std::unique_ptr<DiaryKey> opened;
    ASSERT_EQ(DiaryKey::OpenWithRecoveryKey(sealed, recovery, opened), OpenResult::Opened);
    EXPECT_EQ(Unprotect(sealed, *opened), kPlain);
}

// Two headers of one data key (a version 2 file opened twice makes two):
// a body opens only under the header it was written with.
TEST_F(KeySlotsTest, ABodyOpensUnderItsOwnHeaderAlone) {
    const std::string version2 = Version2File(kPassword, recovery, kPlain);
    const std::unique_ptr<DiaryKey> first = Opened(version2, kPassword);
    const std::unique_ptr<DiaryKey> second = OpenedWithRecovery(version2, recovery);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->Header(), second->Header());
    ASSERT_TRUE(first->Opens(second->Header()));
    const std::string file = Protect(*first);
    EXPECT_EQ(Unprotect(file, *second), kPlain);
    for (const std::string& header : {second->Header(), version2}) {
        const std::string spliced = Spliced(header, file);
        EXPECT_EQ(Unprotect(spliced, *first), "damage");
        EXPECT_EQ(Unprotect(spliced, *second), "damage");
    }
}

// A diary as the build before this layout wrote it, kept in the tests'
// files: its password and its recovery key open it, and the first save
// writes the current layout, which both keep opening.
TEST(StoredLayout, AVersion2DiaryKeepsOpeningWithItsPasswordAndItsRecoveryKey) {
    ASSERT_TRUE(SodiumReady());
    const auto read = [](const char* name) {
        std::ifstream in(std::string(DIARY_FIXTURES_DIR "/") + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string file = read("version2.tmb");
    const std::string plain = read("version2-plain.tmb");
    ASSERT_FALSE(plain.empty());
    const std::string password = "fixture password \xC3\xA9";
    SecureBuffer recovery;
    int group = 0;
    ASSERT_EQ(ParseRecoveryKey("676401-319088-002761-088374-665423-071555-491491-388586", recovery,
                               group),
              RecoveryKeyParse::kOk);
    const HeaderCheck check = CheckHeader(file);
    EXPECT_EQ(check.state, HeaderState::kSound);
    EXPECT_EQ(check.version, 2u);
    EXPECT_TRUE(check.recovery);
    EXPECT_EQ(OpenWithPassword(file, "fixture password e"), OpenResult::WrongPassword);
    SecureBuffer otherKey(kRecoveryKeySize);
    std::memset(otherKey.Data(), 7, kRecoveryKeySize);
    EXPECT_EQ(OpenWithRecovery(file, otherKey), OpenResult::WrongPassword);

    struct Way {
        const char* name;
        std::function<std::unique_ptr<DiaryKey>()> open;
        bool keepsPassword;
        bool keepsRecoveryKey;
    };
    const Way ways[] = {
        {"by its password", [&] { return Opened(file, password); }, true, false},
        {"by its recovery key", [&] { return OpenedWithRecovery(file, recovery); }, false, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::unique_ptr<DiaryKey> key = way.open();
        ASSERT_TRUE(key);
        EXPECT_EQ(Unprotect(file, *key), plain);
        EXPECT_TRUE(key->Opens(file));
        EXPECT_EQ(key->KeepsPassword(), way.keepsPassword);
        EXPECT_EQ(key->KeepsRecoveryKey(), way.keepsRecoveryKey);

        const std::string saved = Protect(*key, plain);
        EXPECT_EQ(CheckHeader(saved).version, unsigned{kVersion});
        const std::unique_ptr<DiaryKey> byPassword = Opened(saved, password);
        const std::unique_ptr<DiaryKey> byRecovery = OpenedWithRecovery(saved, recovery);
        ASSERT_TRUE(byPassword && byRecovery);
        EXPECT_EQ(Unprotect(saved, *byPassword), plain);
        EXPECT_EQ(Unprotect(saved, *byRecovery), plain);
        // The first body of the current layout is its header's alone.
        EXPECT_EQ(Unprotect(Spliced(file, saved), *key), "damage");

        // A new password: the recovery key follows only once it is known.
        SecureBuffer renewed;
        const std::unique_ptr<DiaryKey> changed =
            way.keepsRecoveryKey
                ? DiaryKey::Reseal(key.get(), std::string_view("new one"), nullptr, kFast)
                : DiaryKey::Reseal(key.get(), std::string_view("new one"), &renewed, kFast);
        ASSERT_TRUE(changed);
        EXPECT_EQ(!DiaryKey::Reseal(key.get(), std::string_view("new one"), nullptr, kFast),
                  !way.keepsRecoveryKey);
        const std::string afterChange = Protect(*changed, plain);
        EXPECT_EQ(OpenWithPassword(afterChange, "new one"), OpenResult::Opened);
        EXPECT_EQ(OpenWithPassword(afterChange, password), OpenResult::WrongPassword);
        EXPECT_EQ(OpenWithRecovery(afterChange, recovery),
                  way.keepsRecoveryKey ? OpenResult::Opened : OpenResult::WrongPassword);
        if (renewed.Valid()) {
            EXPECT_EQ(OpenWithRecovery(afterChange, renewed), OpenResult::Opened);
        }
        EXPECT_EQ(Unprotect(afterChange, *key), "damage");
    }
}

TEST(RecoveryKeyText, GroupsAreTheValuesTimesEleven) {
    SecureBuffer key(kRecoveryKeySize);
    // The first two bytes give the largest group possible, 65535 * 11 = 720885. The next pair is
    // 0x0203 = 515, high byte first, and 515 * 11 = 5665, padded to six digits as 005665.
    for (size_t i = 0; i < kRecoveryKeySize; ++i)
        key.Data()[i] = static_cast<unsigned char>(i == 0 || i == 1 ? 0xFF : i);
    const SecureBuffer text = RecoveryKeyText(key);
    ASSERT_TRUE(text.Valid());
    // Built from the pointer alone, so the text has to end in a NUL inside its buffer.
    const std::string shown(reinterpret_cast<const char*>(text.Data()));
    // 0xFFFF * 11, then 0x0203 * 11, ...
    EXPECT_EQ(shown, "720885-005665-011319-016973-022627-028281-033935-039589");
    SecureBuffer back;
    int group = 0;
    ASSERT_EQ(ParseRecoveryKey(shown, back, group), RecoveryKeyParse::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), kRecoveryKeySize),
              std::string(reinterpret_cast<const char*>(key.Data()), kRecoveryKeySize));
}

TEST(RecoveryKeyText, TypedKeysAreReadOrRefusedBeforeAnyKeyWork) {
    const std::string good = "720885-005665-011319-016973-022627-028281-033935-039589";
    struct Case {
        const char* name;
        std::string typed;
        RecoveryKeyParse expected;
        int group;
    };
    const Case cases[] = {
        {"as shown", good, RecoveryKeyParse::kOk, 0},
        {"no dashes", "720885005665011319016973022627028281033935039589", RecoveryKeyParse::kOk, 0},
        {"spaces", "720885 005665 011319 016973 022627 028281 033935 039589", RecoveryKeyParse::kOk,
         0},
        {"pasted over lines", "720885-005665-011319-016973\r\n022627-028281-033935-039589\n",
         RecoveryKeyParse::kOk, 0},
        {"a digit short", good.substr(0, good.size() - 1), RecoveryKeyParse::kWrongLength, 0},
        {"a digit more", good + "0", RecoveryKeyParse::kWrongLength, 0},
        {"a whole key more", good + good, RecoveryKeyParse::kWrongLength, 0},
        {"a digit more, then a letter", good + "0x", RecoveryKeyParse::kNotDigits, 0},
        {"empty", "", RecoveryKeyParse::kWrongLength, 0},
        {"a letter", "72088S-005665-011319-016973-022627-028281-033935-039589",
         RecoveryKeyParse::kNotDigits, 0},
        {"a comma", good + ",", RecoveryKeyParse::kNotDigits, 0},
        {"group 1 over 720885", "720896-005665-011319-016973-022627-028281-033935-039589",
         RecoveryKeyParse::kMistypedGroup, 1},
        {"group 5 not divisible by 11", "720885-005665-011319-016973-022628-028281-033935-039589",
         RecoveryKeyParse::kMistypedGroup, 5},
        {"group 8 mistyped", "720885-005665-011319-016973-022627-028281-033935-039598",
         RecoveryKeyParse::kMistypedGroup, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecureBuffer key;
        int group = 0;
        EXPECT_EQ(ParseRecoveryKey(c.typed, key, group), c.expected);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(key.Valid(), c.expected == RecoveryKeyParse::kOk);
    }
}

// A file of the earliest layout, made here as that program made it: one
// Argon2id slot, its wrap's associated data every byte before it.
std::string EarlierFile(const std::string& password, const unsigned char* dataKey,
                        const std::string& plain) {
    // Starts as zeros, so the higher bytes of the limits need no writing below.
    std::string header(v1::kKeyHeaderSize, '\0');
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    std::memcpy(h, "99999999", kMagicSize);
    h[kVersionAt] = v1::kVersion;
    h[v1::kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    h[v1::kOpsLimitAt] = static_cast<unsigned char>(kFast.opsLimit);
    // The limit is stored low byte first: 8192 is 0x2000, so its low byte stays 0 and this one
    // becomes 0x20. A kFast with other bits set would need more bytes written here.
    h[v1::kMemLimitAt + 1] = static_cast<unsigned char>(kFast.memLimit >> 8);
    // One draw fills the salt and the nonce, which lie side by side before the wrapped key.
    randombytes_buf(h + v1::kSaltAt, v1::kWrappedKeyAt - v1::kSaltAt);
    unsigned char passwordKey[32];
    EXPECT_EQ(crypto_pwhash(passwordKey, 32, password.data(), password.size(), h + v1::kSaltAt,
                            kFast.opsLimit, kFast.memLimit, crypto_pwhash_ALG_ARGON2ID13),
              0);
    // The bytes before the wrapped key are authenticated with it, so they must all be final by
    // now. The output is 48 bytes, the 32 of the key and a tag of 16.
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + v1::kWrappedKeyAt, nullptr, dataKey, 32, h,
                                               v1::kWrappedKeyAt, nullptr, h + v1::kNonceAt,
                                               passwordKey);
    // Comes last because the hash covers the wrapped key too. The assignment may replace the
    // string's buffer, so h must not be used after it.
    header = Rehashed(header, v1::kKeyHeaderSize, v1::kHashAt);

    crypto_secretstream_xchacha20poly1305_state state;
    std::string stream(kStreamHeaderSize + plain.size() + kChunkOverhead, '\0');
    unsigned char* s = reinterpret_cast<unsigned char*>(&stream[0]);
    crypto_secretstream_xchacha20poly1305_init_push(&state, s, dataKey);
    // The whole text goes into one chunk marked as final; without that tag the reader could not
    // tell a finished stream from a cut one.
    crypto_secretstream_xchacha20poly1305_push(&state, s + kStreamHeaderSize, nullptr,
                                               reinterpret_cast<const unsigned char*>(plain.data()),
                                               plain.size(), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_FINAL);
    return header + stream;
}

TEST(EarlierLayout, OpensAndItsKeyWritesTheCurrentLayout) {
    ASSERT_TRUE(SodiumReady());
    unsigned char dataKey[32];
    randombytes_buf(dataKey, sizeof dataKey);
    const std::string earlier = EarlierFile(kPassword, dataKey, kPlain);
    EXPECT_EQ(CheckHeader(earlier).state, HeaderState::kSound);
    EXPECT_EQ(CheckHeader(earlier).version, 1u);
    EXPECT_EQ(OpenWithPassword(earlier, "other"), OpenResult::WrongPassword);
    std::string damaged = earlier;
    damaged[v1::kSaltAt] = char(damaged[v1::kSaltAt] ^ 1);
    EXPECT_EQ(OpenWithPassword(damaged), OpenResult::DamagedHeader);

    std::unique_ptr<DiaryKey> key;
    ASSERT_EQ(DiaryKey::Open(earlier, kPassword, key), OpenResult::Opened);
    EXPECT_EQ(Unprotect(earlier, *key), kPlain);
    EXPECT_EQ(Unprotect(damaged, *key), "damage");
    // The first save writes the current layout, which the same password opens.
    EXPECT_EQ(key->Header()[kVersionAt], char(kVersion));
    const std::string saved = Protect(*key);
    EXPECT_EQ(OpenWithPassword(saved), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(saved, "other"), OpenResult::WrongPassword);
    std::unique_ptr<DiaryKey> again;
    ASSERT_EQ(DiaryKey::Open(saved, kPassword, again), OpenResult::Opened);
    EXPECT_EQ(Unprotect(saved, *again), kPlain);
    // "New Recovery Key..." gives it one, under a data key of its own.
    SecureBuffer recovery;
    const std::unique_ptr<DiaryKey> renewed = key->WithNewRecoveryKey(recovery);
    ASSERT_TRUE(renewed);
    const std::string withRecovery = Protect(*renewed);
    EXPECT_EQ(OpenWithRecovery(withRecovery, recovery), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(withRecovery), OpenResult::Opened);
    EXPECT_EQ(Unprotect(withRecovery, *key), "damage");
}

std::string FixtureBytes(const char* name) {
    std::ifstream in(std::string(DIARY_FIXTURES_DIR "/") + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A diary that tmb encrypt wrote with its recovery key, kept as it came out
// (tests/common/fixtures/protected-v2.tmb, its plain bytes beside it as
// protected-v2-plain.tmb): every other test writes and reads with one build,
// so a drift in how a slot's key is made would go unseen there. Password
// "stored diary password", recovery key
// 379456-225599-655919-344960-616088-153153-609059-337348.
TEST(StoredDiary, KeepsOpeningWithItsPasswordAndItsRecoveryKey) {
    const std::string stored = FixtureBytes("protected-v2.tmb");
    const std::string plain = FixtureBytes("protected-v2-plain.tmb");
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(CheckHeader(stored).state, HeaderState::kSound);
    EXPECT_TRUE(CheckHeader(stored).recovery);

    std::unique_ptr<DiaryKey> byPassword;
    ASSERT_EQ(DiaryKey::Open(stored, "stored diary password", byPassword), OpenResult::Opened);
    EXPECT_EQ(Unprotect(stored, *byPassword), plain);

    SecureBuffer recovery;
    int group = 0;
    ASSERT_EQ(ParseRecoveryKey("379456-225599-655919-344960-616088-153153-609059-337348", recovery,
                               group),
              RecoveryKeyParse::kOk);
    std::unique_ptr<DiaryKey> byRecovery;
    ASSERT_EQ(DiaryKey::OpenWithRecoveryKey(stored, recovery, byRecovery), OpenResult::Opened);
    EXPECT_EQ(Unprotect(stored, *byRecovery), plain);
}

} // namespace
