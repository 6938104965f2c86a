/*
 * Saves diaries through the encrypting sink into strings in memory, loads them back through the
 * decrypting source, and checks that the records return unchanged or that the load is refused. The
 * usual path is a list filled by the fixture, WriteDiary into a ProtectedSink, then a
 * ProtectedSource under a DiaryStream into ReadDiary, with the global entry list compared before
 * and after. Damage is made by editing the saved string, and a sentinel list put in place
 * beforehand shows that a refused load changed nothing. The tests share the global list, the draw
 * counter, and the replaceable random source and key derivation, so whatever a test swaps has to
 * be put back before the next one runs.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/CodePage.h"
#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "tests/native/ListInvariants.h"

using namespace protect;

namespace {

// Argon2id's smallest limits keep the tests fast; the file stores them.
constexpr KdfLimits kFast{1, 8192};
// The size in the file of one full chunk. The overhead surrounds the text: a tag byte in front and
// the MAC behind, so a chunk's text starts at its offset 1.
constexpr size_t kCipherChunk = kPlainChunkSize + kChunkOverhead;
// The last two bytes are the UTF-8 form of a precomposed e with acute, written as escapes so that
// the source file's encoding cannot change them.
const std::string kPassword = "correct horse \xC3\xA9";

// The seam's fixed bytes: each draw its own, the same in every run.
unsigned g_draws = 0;
// Only the first seed byte varies, so the draws differ from one another up to the 256th and then
// repeat. Setting g_draws back to 0 replays the same sequence from its start.
void FixedRandom(void* buffer, size_t size) {
    unsigned char seed[randombytes_SEEDBYTES] = {};
    seed[0] = static_cast<unsigned char>(g_draws++);
    randombytes_buf_deterministic(buffer, size, seed);
}

using Records = std::vector<std::tuple<short, short, short, std::string>>;

// Walks the global list rather than a CDiaryData object. The list ends in a node without a
// successor that holds no record, so the loop stops at that node instead of past it; an empty list
// gives no records.
Records ListRecords() {
    Records records;
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext; node = node->m_pNext)
        records.emplace_back(node->m_nDay, node->m_nMonth, node->m_nYear, node->m_strText.Str());
    return records;
}

// Gives the bytes in pieces of at most step, as a file read in small reads would.
class SteppedSource : public ByteSource {
public:
    SteppedSource(std::string_view bytes, size_t step) : m_bytes(bytes), m_step(step) {}
    size_t Read(char* buffer, size_t size) override {
        // At the end of the bytes copy returns 0, which is how a reader learns that nothing is
        // left. A step of 0 would look like the end at once, so step must be at least 1.
        const size_t taken = m_bytes.copy(buffer, std::min(size, m_step), m_pos);
        m_pos += taken;
        return taken;
    }

private:
    // A view, not a copy: the string given to the constructor has to outlive the source.
    std::string_view m_bytes;
    size_t m_step;
    size_t m_pos = 0;
};

// Accepts the given number of writes and refuses those after it. With 2, the first and second
// return true and the third false; with 0 the very first fails.
class FailingSink : public ByteSink {
public:
    explicit FailingSink(int writesBeforeFailure) : m_left(writesBeforeFailure) {}
    bool Write(std::string_view) override { return m_left-- > 0; }

private:
    int m_left;
};

// Gives each test an empty list, a key made from fixed random bytes, and helpers for saving,
// loading and decrypting in memory.
class ProtectedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the key is made: Create draws its random bytes through FixedRandom,
        // and starting from draw 0 gives the same key whichever tests ran earlier.
        g_draws = 0;
        m_previous = SetRandomSource(FixedRandom);
        diary.ResetEntries();
        key = DiaryKey::Create(kPassword, kFast);
        // A fatal failure here makes GoogleTest skip the test body, so the tests may dereference
        // key without checking it.
        ASSERT_TRUE(key);
    }
    void TearDown() override {
        diary.ClearEntries();
        // Also undoes a SetRandomSource(nullptr) made inside a test, which is why those tests do
        // not restore the source themselves.
        SetRandomSource(m_previous);
    }

    // Fills the list so that its plain file is exactly size bytes (at least
    // 40), in records of about 900 bytes; returns those bytes.
    std::string FillPlain(size_t size) {
        diary.ClearEntries();
        const size_t count = std::max<size_t>(1, size / 1000);
        // 28 days by 12 months by years give each record its own date, valid in any month: i = 30
        // is day 3 of month 2 in 2000, and i = 336 is day 1 of month 1 in 2001. A repeated date
        // would not add a record.
        for (size_t i = 0; i < count; ++i)
            diary.SetEntry(short(1 + i % 28), short(1 + i / 28 % 12), short(2000 + i / 336),
                           CString(std::string(900, char('a' + i % 26))));
        // This first write only measures. The last record is then given a text longer or shorter
        // by the difference, which brings the total to size.
        std::string plain;
        diary.WriteDiary(plain, codePage);
        const DiaryEntry* last = g_entryHead.m_pNext;
        // Stops at the node before the closing one, which is the last real record. It relies on at
        // least one entry, and count is never below 1.
        while (last->m_pNext->m_pNext)
            last = last->m_pNext;
        // The sum is taken from the left, so the unsigned arithmetic does not wrap when the file
        // must shrink: if the measured file had 940 bytes and size is 100, the new text is 900 +
        // 100 - 940 = 60 characters long.
        diary.SetEntry(last->m_nDay, last->m_nMonth, last->m_nYear,
                       CString(std::string(900 + size - plain.size(), 'z')));
        plain.clear();
        diary.WriteDiary(plain, codePage);
        // Catches a size that cannot be reached this way, which would otherwise move the chunk
        // edges the callers count on.
        EXPECT_EQ(plain.size(), size);
        return plain;
    }

    std::string SaveProtected(const DiaryKey& withKey, size_t writerChunk = kPlainChunkSize) {
        std::string file;
        StringSink inner(file);
        ProtectedSink sink(inner, withKey);
        EXPECT_TRUE(diary.WriteDiary(sink, codePage, writerChunk));
        // The final chunk is written here, even when it holds no text. Without this call the file
        // would lack its end and be read as cut.
        EXPECT_TRUE(sink.Finish());
        return file;
    }

    // Loads the file into the list; false for damage.
    bool LoadProtected(const std::string& file, const DiaryKey& withKey,
                       size_t readerChunk = DiaryStream::kChunkSize) {
        StringSource inner(file);
        ProtectedSource source(inner, withKey);
        DiaryStream stream(source, readerChunk);
        // The result is ReadDiary's alone and Finish is not called on the source, so damage at the
        // very end must already make the read itself fail.
        return diary.ReadDiary(stream, codePage);
    }

    // Every plain byte the file gives in reads of step, and whether it was whole.
    static std::string Decrypt(const std::string& file, const DiaryKey& withKey, size_t step,
                               bool& whole) {
        // The inner reads may take one byte more than a sealed chunk, so pieces from the file do
        // not line up with the chunks.
        SteppedSource inner(file, kCipherChunk + 1);
        ProtectedSource source(inner, withKey);
        std::string plain, buffer(step, '\0');
        while (const size_t got = source.Read(&buffer[0], step))
            plain.append(buffer, 0, got);
        // Read gives 0 at the end and at damage alike; only Finish tells the two apart. The text
        // read before the damage is still returned.
        whole = source.Finish();
        return plain;
    }

    // A list that a failed load must leave as it is.
    Records PutSentinel() {
        diary.ClearEntries();
        diary.SetEntry(9, 9, 1999, CString("sentinel"));
        return ListRecords();
    }

    // The size a saved file must have. A final chunk is always added, so plain text of exactly two
    // chunks gives two full sealed chunks and then kChunkOverhead bytes with no text between them.
    static size_t ExpectedSize(size_t plainSize) {
        return kStreamAt + plainSize / kPlainChunkSize * kCipherChunk +
               plainSize % kPlainChunkSize + kChunkOverhead;
    }

    CDiaryData diary;
    const CodePage1252 codePage;
    std::unique_ptr<DiaryKey> key;

private:
    // What SetRandomSource returned in SetUp, kept so that TearDown can put it back.
    RandomSource m_previous = nullptr;
};

// A header with other limits and a hash that fits them, as a crafted file has.
std::string WithLimits(std::string header, uint64_t ops, uint64_t mem) {
    // Both limits are stored lowest byte first, 4 bytes for ops and 8 for mem: ops = 3 becomes 3,
    // 0, 0, 0.
    for (size_t i = 0; i < 4; ++i)
        header[kOpsLimitAt + i] = char(ops >> (8 * i));
    for (size_t i = 0; i < 8; ++i)
        header[kMemLimitAt + i] = char(mem >> (8 * i));
    unsigned char* h = reinterpret_cast<unsigned char*>(&header[0]);
    // The hash covers everything before it and takes no key, so any changed header can be sealed
    // again here. The string must hold a full key header; bytes after that are left as they are,
    // so a whole file may be passed too.
    crypto_generichash(h + kHashAt, kKeyHeaderSize - kHashAt, h, kHashAt, nullptr, 0);
    return header;
}

// Reader chunk sizes around the format's chunk; the writer hands its bytes
// over in the same sizes.
class ProtectedRoundTrip : public ProtectedFileTest,
                           public ::testing::WithParamInterface<size_t> {};

// Checks each size twice: once as raw bytes through Decrypt, once as records through the diary
// reader, so a failure shows which layer is at fault.
TEST_P(ProtectedRoundTrip, EverySizeAroundTheChunkEdgeLoadsBack) {
    for (const size_t plainSize :
         {size_t{0}, size_t{100}, kPlainChunkSize - 1, kPlainChunkSize, kPlainChunkSize + 1,
          2 * kPlainChunkSize, 3 * kPlainChunkSize + 5}) {
        SCOPED_TRACE(plainSize);
        std::string plain;
        // FillPlain cannot make a file this small, since it needs at least one record; the list is
        // cleared and whatever an empty diary writes is used.
        if (plainSize == 0) {
            diary.ClearEntries();
            diary.WriteDiary(plain, codePage);
        } else {
            plain = FillPlain(plainSize);
        }
        const Records saved = ListRecords();
        const std::string file = SaveProtected(*key, GetParam());
        // Exactly full chunks, then a shorter final one.
        ASSERT_EQ(file.size(), ExpectedSize(plain.size()));
        EXPECT_EQ(file.compare(0, kKeyHeaderSize, key->Header()), 0);
        // The plain text must not show up in the file. This needs plain to hold something, since
        // an empty string would be found at position 0.
        EXPECT_EQ(file.find(plain.substr(0, 64)), std::string::npos);

        bool whole = false;
        EXPECT_EQ(Decrypt(file, *key, GetParam(), whole), plain);
        EXPECT_TRUE(whole);

        // Without this the comparison below would also pass if the load did nothing.
        diary.ClearEntries();
        ASSERT_TRUE(LoadProtected(file, *key, GetParam()));
        EXPECT_EQ(ListRecords(), saved);
        EXPECT_EQ(ListFault(diary), "");
    }
}

// The parameter is used for both the writer's and the reader's pieces. 1 and 7 build a chunk from
// many small pieces, the sizes next to kPlainChunkSize cross its edge by a byte, and the largest
// spans several chunks in one call.
INSTANTIATE_TEST_SUITE_P(ReaderChunks, ProtectedRoundTrip,
                         ::testing::Values(1, 7, kPlainChunkSize - 1, kPlainChunkSize,
                                           kPlainChunkSize + 1, 3 * kPlainChunkSize));

// A refused password must also leave opened null, so a caller cannot go on with a half-made key.
TEST_F(ProtectedFileTest, OpensWithTheRightPasswordAndOnlyWithIt) {
    FillPlain(5000);
    const Records saved = ListRecords();
    const std::string file = SaveProtected(*key);
    ASSERT_TRUE(IsProtected(file));

    struct Case {
        const char* name;
        std::string password;
        OpenResult expected;
    };
    const Case cases[] = {
        {"right", kPassword, OpenResult::Opened},
        {"wrong", "correct horse e", OpenResult::WrongPassword},
        {"empty", "", OpenResult::WrongPassword},
        // Bytes as given: the decomposed form of the same text is another password.
        {"not normalised", "correct horse e\xCC\x81", OpenResult::WrongPassword},
        {"one byte more", kPassword + " ", OpenResult::WrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DiaryKey> opened;
        EXPECT_EQ(DiaryKey::Open(file, c.password, opened), c.expected);
        EXPECT_EQ(opened != nullptr, c.expected == OpenResult::Opened);
        if (!opened)
            continue;
        PutSentinel();
        ASSERT_TRUE(LoadProtected(file, *opened));
        EXPECT_EQ(ListRecords(), saved);
    }
}

// The list and the key are the same for both saves, so the only difference is the stream header
// drawn for each one. That alone has to make the encrypted chunks differ.
TEST_F(ProtectedFileTest, EverySaveStartsANewStreamUnderTheSameHeader) {
    FillPlain(3000);
    const std::string first = SaveProtected(*key);
    const std::string second = SaveProtected(*key);
    EXPECT_EQ(first.compare(0, kKeyHeaderSize, second, 0, kKeyHeaderSize), 0);
    EXPECT_NE(first.substr(kKeyHeaderSize, kStreamHeaderSize),
              second.substr(kKeyHeaderSize, kStreamHeaderSize));
    EXPECT_NE(first.substr(kStreamAt), second.substr(kStreamAt));
}

// Two headers from libsodium's own source: every random field drawn anew.
TEST_F(ProtectedFileTest, TheLibrarysSourceDrawsANewSaltAndNonceForEachHeader) {
    // Null selects libsodium's own generator in place of FixedRandom.
    SetRandomSource(nullptr);
    const std::unique_ptr<DiaryKey> first = DiaryKey::Create(kPassword, kFast);
    const std::unique_ptr<DiaryKey> second = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(first && second);
    const std::string zeros(kWrappedKeyAt - kSaltAt, '\0');
    // The loop variable hides the fixture's key; only the two headers made in this test are
    // checked.
    for (const std::unique_ptr<DiaryKey>* key : {&first, &second})
        EXPECT_NE((*key)->Header().substr(kSaltAt, kWrappedKeyAt - kSaltAt), zeros);
    EXPECT_NE(first->Header().substr(kSaltAt, kNonceAt - kSaltAt),
              second->Header().substr(kSaltAt, kNonceAt - kSaltAt));
    EXPECT_NE(first->Header().substr(kNonceAt, kWrappedKeyAt - kNonceAt),
              second->Header().substr(kNonceAt, kWrappedKeyAt - kNonceAt));
}

// The fixture's key came from FixedRandom and the second one from libsodium's source, both with
// the same password. What differs must therefore come from the random draws, not from the
// password.
TEST_F(ProtectedFileTest, ANewPasswordMakesANewSaltAndDataKey) {
    SetRandomSource(nullptr); // libsodium's own source
    FillPlain(3000);
    const Records saved = ListRecords();
    const std::unique_ptr<DiaryKey> again = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(again);
    EXPECT_NE(key->Header().substr(kSaltAt, 16), again->Header().substr(kSaltAt, 16));
    EXPECT_NE(key->Header().substr(kWrappedKeyAt, 48), again->Header().substr(kWrappedKeyAt, 48));
    // A file under one key is no stream of the other, the same password or not.
    const std::string file = SaveProtected(*key);
    PutSentinel();
    const Records sentinel = ListRecords();
    EXPECT_FALSE(LoadProtected(file, *again));
    EXPECT_EQ(ListRecords(), sentinel);
    ASSERT_TRUE(LoadProtected(file, *key));
    EXPECT_EQ(ListRecords(), saved);
}

TEST_F(ProtectedFileTest, APlainReaderStopsAtTheMagic) {
    SetRandomSource(nullptr);
    FillPlain(3000);
    // Each round makes a new key and so a new salt, nonce and stream, to show that the refusal
    // does not depend on what those random bytes happen to be.
    for (int i = 0; i < 20; ++i) {
        const std::unique_ptr<DiaryKey> other = DiaryKey::Create(kPassword, kFast);
        ASSERT_TRUE(other);
        const std::string file = SaveProtected(*other);
        const Records sentinel = PutSentinel();
        DiaryStream stream(file);
        EXPECT_FALSE(diary.ReadDiary(stream, codePage));
        EXPECT_EQ(ListRecords(), sentinel);
        // The sentinel has replaced the list, so it is filled again for the next round's save.
        FillPlain(3000);
    }
    EXPECT_FALSE(IsProtected("0\x80"));
    EXPECT_FALSE(IsProtected("99999999"));
}

// Every byte of a small file flipped, in two ways: damage in the header is
// never a wrong password, and damage in the stream never loads.
TEST_F(ProtectedFileTest, EveryFlippedByteOfASmallFileIsDamage) {
    FillPlain(300);
    const std::string file = SaveProtected(*key);
    for (size_t pos = 0; pos < file.size(); ++pos) {
        // The lowest and the highest bit of the byte. Values that differ by one and values that
        // differ by 128 must both be noticed.
        for (const unsigned char mask : {0x01, 0x80}) {
            SCOPED_TRACE(::testing::Message() << "byte " << pos << " ^ " << int(mask));
            std::string damaged = file;
            damaged[pos] = char(damaged[pos] ^ mask);
            std::unique_ptr<DiaryKey> opened;
            const OpenResult right = DiaryKey::Open(damaged, kPassword, opened);
            std::unique_ptr<DiaryKey> none;
            const OpenResult wrong = DiaryKey::Open(damaged, "wrong", none);
            // Open looks only at the key header: a flip there is reported before the password
            // matters, so both passwords give the same answer, while a flip behind it leaves
            // Open's result unchanged.
            if (pos < kKeyHeaderSize) {
                EXPECT_EQ(right, OpenResult::DamagedHeader);
                EXPECT_EQ(wrong, OpenResult::DamagedHeader);
            } else {
                EXPECT_EQ(right, OpenResult::Opened);
                EXPECT_EQ(wrong, OpenResult::WrongPassword);
            }
            // Read with the key of the intact header, as after a password asked earlier.
            const Records sentinel = PutSentinel();
            // For flips in the header this shows that the source checks the file's header even
            // when it already has a working key.
            EXPECT_FALSE(LoadProtected(damaged, *key));
            EXPECT_EQ(ListRecords(), sentinel);
            EXPECT_EQ(ListFault(diary), "");
        }
    }
}

// The same for each part of a file of several chunks.
TEST_F(ProtectedFileTest, FlippedBytesInEveryPartOfALargeFileAreDamage) {
    FillPlain(3 * kPlainChunkSize + 1000);
    const std::string file = SaveProtected(*key);
    // Three full sealed chunks come before it, so this is the offset of the final chunk's tag.
    const size_t lastChunk = kStreamAt + 3 * kCipherChunk;
    struct Case {
        const char* name;
        size_t pos;
    };
    const Case cases[] = {
        {"magic", 0},
        {"magic's NUL", kMagicSize - 1},
        {"version", kVersionAt},
        {"kdf", kKdfAt},
        {"opslimit", kOpsLimitAt},
        {"memlimit's top byte", kSaltAt - 1},
        {"salt", kSaltAt + 7},
        {"nonce", kNonceAt},
        {"nonce's last byte", kWrappedKeyAt - 1},
        {"wrapped key", kWrappedKeyAt},
        {"wrapped key's MAC", kHashAt - 1},
        {"hash", kHashAt},
        {"hash's last byte", kKeyHeaderSize - 1},
        {"stream header", kKeyHeaderSize},
        {"stream header's last byte", kStreamAt - 1},
        {"first chunk's tag", kStreamAt},
        {"first chunk's text", kStreamAt + 1 + 30000},
        {"first chunk's MAC", kStreamAt + kCipherChunk - 1},
        {"middle chunk", kStreamAt + kCipherChunk + 12345},
        {"final tag", lastChunk},
        {"last chunk's text", lastChunk + 1 + 500},
        {"last MAC byte", file.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the indexing below inside the file if the layout's constants change.
        ASSERT_LT(c.pos, file.size());
        std::string damaged = file;
        damaged[c.pos] = char(damaged[c.pos] ^ 0x01);
        std::unique_ptr<DiaryKey> opened;
        EXPECT_EQ(DiaryKey::Open(damaged, kPassword, opened),
                  c.pos < kKeyHeaderSize ? OpenResult::DamagedHeader : OpenResult::Opened);
        const Records sentinel = PutSentinel();
        EXPECT_FALSE(LoadProtected(damaged, *key));
        EXPECT_EQ(ListRecords(), sentinel);
        bool whole = true;
        Decrypt(damaged, *key, 4096, whole);
        EXPECT_FALSE(whole);
    }
}

TEST_F(ProtectedFileTest, AFileCutOrLengthenedAtAChunkEdgeIsDamage) {
    FillPlain(2 * kPlainChunkSize + 700);
    const std::string file = SaveProtected(*key);
    // The tag, 700 bytes of text and the MAC. It is added to or moved within other files below, so
    // a chunk that is intact in itself turns up in the wrong place.
    const std::string finalChunk = file.substr(kStreamAt + 2 * kCipherChunk);
    FillPlain(2 * kPlainChunkSize);
    const std::string edge = SaveProtected(*key); // its final chunk is empty
    // Makes sure that the final chunk holds no text; otherwise the cases that drop or cut it would
    // test something else.
    ASSERT_EQ(edge.size(), kStreamAt + 2 * kCipherChunk + kChunkOverhead);

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"magic alone", file.substr(0, kMagicSize)},
        {"key header alone", file.substr(0, kKeyHeaderSize)},
        {"stream header, no chunk", file.substr(0, kStreamAt)},
        {"one byte of a chunk", file.substr(0, kStreamAt + 1)},
        {"first chunk, no final", file.substr(0, kStreamAt + kCipherChunk)},
        {"first chunk less a byte", file.substr(0, kStreamAt + kCipherChunk - 1)},
        {"first chunk and a byte", file.substr(0, kStreamAt + kCipherChunk + 1)},
        {"two chunks, no final", file.substr(0, kStreamAt + 2 * kCipherChunk)},
        {"final chunk less a byte", file.substr(0, file.size() - 1)},
        {"a byte after the final chunk", file + "x"},
        {"the final chunk twice", file + finalChunk},
        {"empty final chunk dropped", edge.substr(0, edge.size() - kChunkOverhead)},
        {"empty final chunk less a byte", edge.substr(0, edge.size() - 1)},
        {"a chunk after the empty final one", edge + file.substr(kStreamAt, kCipherChunk)},
        {"chunks swapped", file.substr(0, kStreamAt) +
                               file.substr(kStreamAt + kCipherChunk, kCipherChunk) +
                               file.substr(kStreamAt, kCipherChunk) + finalChunk},
        {"middle chunk dropped", file.substr(0, kStreamAt + kCipherChunk) + finalChunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DiaryKey> opened;
        const OpenResult open = DiaryKey::Open(c.bytes, kPassword, opened);
        // A cut behind the key header still opens, because the password can be checked without the
        // stream. Only the load that follows finds the missing part.
        EXPECT_EQ(open,
                  c.bytes.size() < kKeyHeaderSize ? OpenResult::DamagedHeader : OpenResult::Opened);
        const Records sentinel = PutSentinel();
        EXPECT_FALSE(LoadProtected(c.bytes, *key));
        EXPECT_EQ(ListRecords(), sentinel);
        EXPECT_EQ(ListFault(diary), "");
    }
}

// Limits beyond the caps are refused before any derivation: with a wrong
// password, a derivation would have said so instead (after hours, for the
// largest).
TEST_F(ProtectedFileTest, LimitsOutsideTheBoundsAreRefusedUnderived) {
    struct Case {
        const char* name;
        uint64_t ops, mem;
    };
    const Case cases[] = {
        {"no pass", 0, 8192},
        {"one pass too many", kMaxOpsLimit + 1, 8192},
        {"most passes", 0xFFFFFFFF, 8192},
        {"below the memory minimum", 1, 8191},
        {"a byte above 1 GiB", 1, kMaxMemLimit + 1},
        {"most memory", 1, ~uint64_t{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hash is made anew for the changed limits, so the refusal comes from the limits and
        // not from a hash that does not match.
        const std::string header = WithLimits(key->Header(), c.ops, c.mem);
        std::unique_ptr<DiaryKey> opened;
        EXPECT_EQ(DiaryKey::Open(header, "wrong", opened), OpenResult::LimitsRefused);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(DiaryKey::Create(kPassword, {c.ops, c.mem}));
    }
    // The caps themselves are still allowed; one above either is refused in the cases above.
    EXPECT_TRUE(LimitsAllowed({kMaxOpsLimit, kMaxMemLimit}));
    EXPECT_TRUE(LimitsAllowed(kDefaultLimits));
    // Allowed limits other than the creator's are derived with.
    std::unique_ptr<DiaryKey> opened;
    // The header was made with ops = 1. Deriving with 2 gives another key from the right password,
    // which cannot unwrap the data key and so looks like a wrong password.
    EXPECT_EQ(DiaryKey::Open(WithLimits(key->Header(), 2, 8192), kPassword, opened),
              OpenResult::WrongPassword);
}

// Argon2id fails when the memory its limits ask for cannot be had; the seam
// fails it the same way.
int FailingDerivation(unsigned char*, unsigned long long, const char*, unsigned long long,
                      const unsigned char*, unsigned long long, size_t, int) {
    // The value crypto_pwhash fails with. The output buffer is left unwritten, so a caller that
    // ignored the result would use bytes that are no key.
    return -1;
}

// A derivation that fails is a failure wherever a key is derived, never a
// key read from memory that holds none.
TEST_F(ProtectedFileTest, AFailedDerivationMakesNoKey) {
    EXPECT_FALSE(SecureBuffer(0).Valid());
    EXPECT_EQ(SecureBuffer(0).Data(), nullptr);
    FillPlain(1000);
    const std::string file = SaveProtected(*key);
    // The file is saved before the swap. TearDown restores only the random source, so nothing
    // between here and the restoring call may return early; that is why the checks between are
    // EXPECT and not ASSERT.
    const KeyDerivation previous = SetKeyDerivation(FailingDerivation);
    EXPECT_FALSE(DiaryKey::Create(kPassword, kFast));
    std::unique_ptr<DiaryKey> opened;
    EXPECT_EQ(DiaryKey::Open(file, kPassword, opened), OpenResult::NoMemory);
    EXPECT_FALSE(opened);
    SetKeyDerivation(previous);
    // The same file and password open once the real derivation is back, so the failure above came
    // from the derivation alone.
    EXPECT_EQ(DiaryKey::Open(file, kPassword, opened), OpenResult::Opened);
}

// The header's parts are checked in an order that tells a later layout from
// damage: the version comes before the hash and the length, since a later
// layout's header may be longer, shorter or hashed elsewhere.
TEST_F(ProtectedFileTest, TheHeaderIsCheckedVersionFirst) {
    const std::string header = key->Header();
    // Resealing passes the limits the header already has, so only the version and the hash change.
    // Without it the old hash stays and no longer fits.
    auto withVersion = [&](unsigned char version, bool reseal) {
        std::string changed = header;
        changed[kVersionAt] = char(version);
        return reseal ? WithLimits(changed, kFast.opsLimit, kFast.memLimit) : changed;
    };
    std::string otherKdf = header;
    otherKdf[kKdfAt] = char(otherKdf[kKdfAt] + 1);
    struct Case {
        const char* name;
        std::string bytes;
        HeaderState expected;
    };
    // The pairs fix the order of the checks. A newer version is reported with or without a fitting
    // hash, so it is looked at first; version 0 and the other kdf are named only under a sound
    // hash and are a mismatch otherwise, so the hash is checked before them.
    const Case cases[] = {
        {"sound", header, HeaderState::kSound},
        {"newer, hash made for it", withVersion(kVersion + 1, true), HeaderState::kNewerVersion},
        {"newer, hash of another layout", withVersion(kVersion + 1, false),
         HeaderState::kNewerVersion},
        {"newest", withVersion(255, false), HeaderState::kNewerVersion},
        {"newer, shorter header", withVersion(kVersion + 1, false).substr(0, kVersionAt + 1),
         HeaderState::kNewerVersion},
        {"version 0 under a sound hash", withVersion(0, true), HeaderState::kUnknownVersion},
        {"version 0, hash of the current one", withVersion(0, false), HeaderState::kHashMismatch},
        {"cut after the version", header.substr(0, kVersionAt + 1), HeaderState::kCut},
        {"cut before the version", header.substr(0, kVersionAt), HeaderState::kCut},
        {"cut in the hash", header.substr(0, kKeyHeaderSize - 1), HeaderState::kCut},
        {"other kdf, hash of the first", otherKdf, HeaderState::kHashMismatch},
        {"other kdf under a sound hash", WithLimits(otherKdf, kFast.opsLimit, kFast.memLimit),
         HeaderState::kUnknownKdf},
        {"plain", "2\x80" + std::string(200, '1'), HeaderState::kNotProtected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckHeader(c.bytes).state, c.expected);
        std::unique_ptr<DiaryKey> opened;
        // CheckHeader tells these states apart, but Open reports all of them as DamagedHeader.
        if (c.expected != HeaderState::kSound) {
            EXPECT_EQ(DiaryKey::Open(c.bytes, kPassword, opened), OpenResult::DamagedHeader);
        }
    }
}

TEST_F(ProtectedFileTest, TheDefaultLimitsRoundTrip) {
    const std::unique_ptr<DiaryKey> strong = DiaryKey::Create(kPassword);
    ASSERT_TRUE(strong);
    FillPlain(1000);
    const Records saved = ListRecords();
    const std::string file = SaveProtected(*strong);
    // Compares the 12 bytes of the two limits, 4 for ops and 8 for mem, with those written by
    // hand: 3 passes and 64 << 20 = 67108864 bytes, which is 64 MiB. Open is given no limits and
    // has to take them from here.
    EXPECT_EQ(file.compare(kOpsLimitAt, 12, WithLimits(file, 3, 64 << 20), kOpsLimitAt, 12), 0);
    std::unique_ptr<DiaryKey> opened;
    ASSERT_EQ(DiaryKey::Open(file, kPassword, opened), OpenResult::Opened);
    PutSentinel();
    ASSERT_TRUE(LoadProtected(file, *opened));
    EXPECT_EQ(ListRecords(), saved);
}

TEST_F(ProtectedFileTest, TheFixedSourceMakesTheSameHeaderEachRun) {
    const std::string first = key->Header();
    // SetUp's Create has already used some draws. Without starting over, this key would get the
    // following ones and a different header.
    g_draws = 0;
    const std::unique_ptr<DiaryKey> again = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Header(), first);
}

// A stream moved to another key, as the window protects its earlier copies
// with a new password: the same bytes, bound to the same additional data,
// under the new key alone; a source that is not whole under the old key
// fails the move.
TEST_F(ProtectedFileTest, ReprotectMovesAStreamToAnotherKeyOnlyWhenItIsWhole) {
    const std::unique_ptr<DiaryKey> to = key->WithPassword("new one", kFast);
    // Has the same password as key but its own random draws, so a stream under it must not pass
    // for one of key's.
    const std::unique_ptr<DiaryKey> stranger = DiaryKey::Create(kPassword, kFast);
    ASSERT_TRUE(to && stranger);
    const std::string plain = FillPlain(2 * kPlainChunkSize + 100);
    const auto protect = [&](const DiaryKey& withKey, const std::string& bound) {
        std::string file;
        StringSink inner(file);
        ProtectedSink sink(inner, withKey, bound);
        EXPECT_TRUE(sink.Write(plain) && sink.Finish());
        return file;
    };
    // Gives the plain text, or the word "damage" when the source is not whole. The two cannot be
    // confused, as plain is more than two chunks long.
    const auto read = [](const std::string& file, const DiaryKey& withKey,
                         const std::string& bound) {
        StringSource inner(file);
        ProtectedSource source(inner, withKey, bound);
        std::string out, buffer(kPlainChunkSize, '\0');
        while (const size_t got = source.Read(&buffer[0], buffer.size()))
            out.append(buffer, 0, got);
        return source.Finish() ? out : "damage";
    };
    struct Case {
        const char* name;
        std::string file;
        std::string bound;
        bool moved;
    };
    const std::string whole = protect(*key, "");
    const Case cases[] = {
        {"a diary", whole, "", true},
        {"a copy's stream, bound to its header", protect(*key, "copy header"), "copy header", true},
        {"cut in its last chunk", whole.substr(0, whole.size() - 1), "", false},
        {"under another key", protect(*stranger, ""), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        StringSink sink(out);
        StringSource source(c.file);
        EXPECT_EQ(Reprotect(source, *key, sink, *to, c.bound), c.moved);
        // What a failed move left in the output is not looked at; callers must go by the result.
        if (!c.moved)
            continue;
        EXPECT_EQ(out.compare(0, kKeyHeaderSize, to->Header()), 0);
        EXPECT_EQ(read(out, *to, c.bound), plain);
        EXPECT_EQ(read(out, *key, c.bound), "damage");
        // One byte more in the bound data is enough to refuse the stream, so it cannot be read as
        // belonging to something else.
        EXPECT_EQ(read(out, *to, c.bound + "x"), "damage");
    }
}

TEST_F(ProtectedFileTest, AFailedWriteFailsTheSave) {
    FillPlain(2 * kPlainChunkSize + 10);
    // Each count makes a different write the first to fail. The last one, 3, fails only at the
    // final chunk, so Finish's result has to be checked as well as WriteDiary's.
    for (const int writes : {0, 1, 2, 3}) {
        SCOPED_TRACE(writes);
        FailingSink inner(writes); // the header, two full chunks, the final one
        ProtectedSink sink(inner, *key);
        const bool written = diary.WriteDiary(sink, codePage);
        EXPECT_FALSE(written && sink.Finish());
    }
    // Four writes are just enough, which confirms that the counts above reach each write of the
    // save and that the failures came from the sink.
    FailingSink enough(4);
    ProtectedSink sink(enough, *key);
    EXPECT_TRUE(diary.WriteDiary(sink, codePage) && sink.Finish());
}

} // namespace
