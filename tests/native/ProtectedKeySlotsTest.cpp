#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <fstream>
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

constexpr KdfLimits kFast{1, 8192};
const std::string kPassword = "correct horse \xC3\xA9";
const std::string kPlain = "some diary bytes";

unsigned g_draws = 0;
void FixedRandom(void* buffer, size_t size) {
    unsigned char seed[randombytes_SEEDBYTES] = {};
    seed[0] = static_cast<unsigned char>(g_draws++);
    randombytes_buf_deterministic(buffer, size, seed);
}

std::string Protect(const DiaryKey& key, const std::string& plain = kPlain) {
    std::string file;
    StringSink inner(file);
    ProtectedSink sink(inner, key);
    EXPECT_TRUE(sink.Write(plain) && sink.Finish());
    return file;
}

// The plain bytes, or "damage" when the stream is not whole under the key.
std::string Unprotect(const std::string& file, const DiaryKey& key) {
    StringSource inner(file);
    ProtectedSource source(inner, key);
    std::string plain, buffer(100, '\0');
    while (const size_t got = source.Read(&buffer[0], buffer.size()))
        plain.append(buffer, 0, got);
    return source.Finish() ? plain : "damage";
}

// The header's hash made anew, as a crafted edit would.
std::string Rehashed(std::string header, size_t size, size_t hashAt) {
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    crypto_generichash(h + hashAt, size - hashAt, h, hashAt, nullptr, 0);
    return header;
}

std::string Rehashed(const std::string& header) {
    return Rehashed(header, kKeyHeaderSize, kHashAt);
}

OpenResult OpenWithPassword(const std::string& bytes, const std::string& password = kPassword) {
    std::unique_ptr<DiaryKey> opened;
    return DiaryKey::Open(bytes, password, opened);
}

OpenResult OpenWithRecovery(const std::string& bytes, const SecureBuffer& recovery) {
    std::unique_ptr<DiaryKey> opened;
    return DiaryKey::OpenWithRecoveryKey(bytes, recovery, opened);
}

class KeySlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_draws = 0;
        m_previous = SetRandomSource(FixedRandom);
        key = DiaryKey::Create(kPassword, kFast, &recovery);
        ASSERT_TRUE(key);
        ASSERT_TRUE(recovery.Valid());
    }
    void TearDown() override { SetRandomSource(m_previous); }

    SecureBuffer recovery;
    std::unique_ptr<DiaryKey> key;

private:
    RandomSource m_previous = nullptr;
};

// Each field flipped as damage (the hash left) and as a crafted edit (the
// hash made anew): what the password and the recovery key then say. Only an
// edit of the slot a secret opens can look like another secret.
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
        {"recovery salt", kRecoverySaltAt, kDamaged, kWrong},
        {"recovery nonce", kRecoveryNonceAt + 1, kDamaged, kWrong},
        {"recovery wrapped key", kRecoveryWrappedKeyAt + 40, kDamaged, kWrong},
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

// A slot taken from another diary's header opens there, but the mac under
// the key it unwraps tells the slots disagree.
TEST_F(KeySlotsTest, ASlotFromAnotherDiaryIsDamage) {
    SecureBuffer otherRecovery;
    const std::unique_ptr<DiaryKey> other = DiaryKey::Create(kPassword, kFast, &otherRecovery);
    ASSERT_TRUE(other);
    std::string swapped = key->Header();
    swapped.replace(kRecoveryKindAt, kMacAt - kRecoveryKindAt, other->Header(), kRecoveryKindAt,
                    kMacAt - kRecoveryKindAt);
    swapped = Rehashed(swapped);
    EXPECT_EQ(OpenWithPassword(swapped), OpenResult::DamagedHeader);
    EXPECT_EQ(OpenWithRecovery(swapped, otherRecovery), OpenResult::DamagedHeader);
    EXPECT_EQ(OpenWithRecovery(swapped, recovery), OpenResult::WrongPassword);
}

TEST_F(KeySlotsTest, APasswordChangeKeepsTheDataKeyAndTheRecoveryKey) {
    const std::string before = Protect(*key);
    const std::unique_ptr<DiaryKey> changed = key->WithPassword("new one", kFast);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed->Header().substr(kSaltAt, 16), key->Header().substr(kSaltAt, 16));
    EXPECT_EQ(changed->Header().substr(kRecoveryKindAt, kMacAt - kRecoveryKindAt),
              key->Header().substr(kRecoveryKindAt, kMacAt - kRecoveryKindAt));
    const std::string after = Protect(*changed);

    EXPECT_EQ(OpenWithPassword(after, "new one"), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(after), OpenResult::WrongPassword);
    EXPECT_EQ(OpenWithRecovery(after, recovery), OpenResult::Opened);
    // The earlier copy opens with the key the window holds, and the other way.
    EXPECT_TRUE(changed->Opens(before));
    EXPECT_EQ(Unprotect(before, *changed), kPlain);
    EXPECT_EQ(Unprotect(after, *key), kPlain);
    std::unique_ptr<DiaryKey> viaRecovery;
    ASSERT_EQ(DiaryKey::OpenWithRecoveryKey(after, recovery, viaRecovery), OpenResult::Opened);
    EXPECT_EQ(Unprotect(before, *viaRecovery), kPlain);

    // A new diary (or one protected again after its password went) has
    // another key: nothing of the first opens under it.
    const std::unique_ptr<DiaryKey> fresh = DiaryKey::Create("new one", kFast);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->Opens(before));
    EXPECT_EQ(Unprotect(before, *fresh), "damage");
}

TEST_F(KeySlotsTest, ANewRecoveryKeyStopsTheOldOne) {
    SecureBuffer newRecovery;
    const std::unique_ptr<DiaryKey> renewed = key->WithNewRecoveryKey(newRecovery);
    ASSERT_TRUE(renewed);
    const std::string file = Protect(*renewed);
    EXPECT_EQ(OpenWithRecovery(file, recovery), OpenResult::WrongPassword);
    EXPECT_EQ(OpenWithRecovery(file, newRecovery), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(file), OpenResult::Opened);
    EXPECT_EQ(Unprotect(file, *key), kPlain);
}

// A new password and a new recovery key at once, as "Diary Password" asks
// them: one reseal writes the header the two changes in turn would, so
// both old secrets stop and the data key stays.
TEST_F(KeySlotsTest, ANewPasswordAndRecoveryKeyAtOnceAreBothChanges) {
    const std::string before = Protect(*key);
    const unsigned drawn = g_draws;
    SecureBuffer inTurnRecovery;
    const std::unique_ptr<DiaryKey> changed = key->WithPassword("new one", kFast);
    ASSERT_TRUE(changed);
    const std::unique_ptr<DiaryKey> inTurn = changed->WithNewRecoveryKey(inTurnRecovery);
    ASSERT_TRUE(inTurn);
    g_draws = drawn;
    SecureBuffer newRecovery;
    const std::unique_ptr<DiaryKey> both =
        DiaryKey::Reseal(key.get(), std::string_view("new one"), &newRecovery, kFast);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Header(), inTurn->Header());
    ASSERT_TRUE(newRecovery.Valid());
    EXPECT_EQ(sodium_memcmp(newRecovery.Data(), inTurnRecovery.Data(), kRecoveryKeySize), 0);

    const std::string file = Protect(*both);
    EXPECT_EQ(OpenWithPassword(file, "new one"), OpenResult::Opened);
    EXPECT_EQ(OpenWithPassword(file), OpenResult::WrongPassword);
    EXPECT_EQ(OpenWithRecovery(file, newRecovery), OpenResult::Opened);
    EXPECT_EQ(OpenWithRecovery(file, recovery), OpenResult::WrongPassword);
    EXPECT_TRUE(both->Opens(before));
    EXPECT_EQ(Unprotect(before, *both), kPlain);
}

TEST_F(KeySlotsTest, ADiaryWithoutARecoveryKeyRefusesEveryRecoveryKey) {
    const std::unique_ptr<DiaryKey> plainKey = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(plainKey);
    EXPECT_EQ(CheckHeader(plainKey->Header()).state, HeaderState::kSound);
    EXPECT_FALSE(CheckHeader(plainKey->Header()).recovery);
    EXPECT_EQ(OpenWithRecovery(plainKey->Header(), recovery), OpenResult::WrongPassword);
    // An empty slot with a stray byte anywhere in it is not one the program
    // writes.
    const struct {
        const char* field;
        size_t at;
    } strays[] = {
        {"kind", kRecoveryKindAt},
        {"derivation", kRecoveryDerivationAt},
        {"salt", kRecoverySaltAt},
        {"salt's last byte", kRecoveryNonceAt - 1},
        {"nonce", kRecoveryNonceAt},
        {"nonce's last byte", kRecoveryWrappedKeyAt - 1},
        {"wrapped key", kRecoveryWrappedKeyAt},
        {"wrapped key's tag", kMacAt - 1},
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

// The header sealed anew by one who holds the data key, as a later build
// that allows other limits would write it: its mac under the data key, then
// its hash.
std::string Resealed(std::string header, const unsigned char* dataKey) {
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    unsigned char macKey[32];
    crypto_kdf_derive_from_key(macKey, sizeof macKey, 1, "tmbheadr", dataKey);
    crypto_generichash(h + kMacAt, kHashAt - kMacAt, h, kMacAt, macKey, sizeof macKey);
    return Rehashed(header);
}

// Password limits this build refuses to derive with (more memory than it
// allows) do not lock out the recovery key, whose slot needs no derivation.
TEST_F(KeySlotsTest, LimitsThePasswordCannotUseLeaveTheRecoveryKeyOpening) {
    // The data key was the first draw of the fixed random source.
    unsigned char dataKey[32];
    unsigned char seed[randombytes_SEEDBYTES] = {};
    randombytes_buf_deterministic(dataKey, sizeof dataKey, seed);
    const std::string file = Protect(*key);
    std::string header = key->Header();
    const uint64_t memLimit = kMaxMemLimit + 1024;
    for (size_t i = 0; i < 8; ++i)
        header[kMemLimitAt + i] = static_cast<char>(memLimit >> (8 * i));
    header = Resealed(header, dataKey);
    const std::string sealed = header + file.substr(kKeyHeaderSize);
    // The crafted header is whole: the recovery key's mac check passes it.
    ASSERT_EQ(CheckHeader(sealed).state, HeaderState::kLimitsRefused);
    EXPECT_EQ(CheckHeader(sealed).limits.memLimit, memLimit);
    EXPECT_EQ(OpenWithPassword(sealed), OpenResult::LimitsRefused);
    std::unique_ptr<DiaryKey> opened;
    ASSERT_EQ(DiaryKey::OpenWithRecoveryKey(sealed, recovery, opened), OpenResult::Opened);
    EXPECT_EQ(Unprotect(sealed, *opened), kPlain);
}

TEST(RecoveryKeyText, GroupsAreTheValuesTimesEleven) {
    SecureBuffer key(kRecoveryKeySize);
    for (size_t i = 0; i < kRecoveryKeySize; ++i)
        key.Data()[i] = static_cast<unsigned char>(i == 0 || i == 1 ? 0xFF : i);
    const SecureBuffer text = RecoveryKeyText(key);
    ASSERT_TRUE(text.Valid());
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

// A file of the earlier layout, made here as that program made it: one
// Argon2id slot, its wrap's associated data every byte before it.
std::string EarlierFile(const std::string& password, const unsigned char* dataKey,
                        const std::string& plain) {
    std::string header(v1::kKeyHeaderSize, '\0');
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    std::memcpy(h, "99999999", kMagicSize);
    h[kVersionAt] = v1::kVersion;
    h[v1::kKdfAt] = crypto_pwhash_ALG_ARGON2ID13;
    h[v1::kOpsLimitAt] = static_cast<unsigned char>(kFast.opsLimit);
    h[v1::kMemLimitAt + 1] = static_cast<unsigned char>(kFast.memLimit >> 8);
    randombytes_buf(h + v1::kSaltAt, v1::kWrappedKeyAt - v1::kSaltAt);
    unsigned char passwordKey[32];
    EXPECT_EQ(crypto_pwhash(passwordKey, 32, password.data(), password.size(), h + v1::kSaltAt,
                            kFast.opsLimit, kFast.memLimit, crypto_pwhash_ALG_ARGON2ID13),
              0);
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + v1::kWrappedKeyAt, nullptr, dataKey, 32, h,
                                               v1::kWrappedKeyAt, nullptr, h + v1::kNonceAt,
                                               passwordKey);
    header = Rehashed(header, v1::kKeyHeaderSize, v1::kHashAt);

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
    // A password change after it still reads the earlier copy.
    const std::unique_ptr<DiaryKey> changed = key->WithPassword("new one", kFast);
    ASSERT_TRUE(changed);
    EXPECT_EQ(Unprotect(earlier, *changed), kPlain);
}

std::string FixtureBytes(const char* name) {
    std::ifstream in(std::string(DIARY_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A diary that tmb encrypt wrote with its recovery key, kept as it came out
// (tests/native/fixtures/protected-v2.tmb, its plain bytes beside it as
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
