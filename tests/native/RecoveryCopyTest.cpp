// The recovery copy's header and base: their bytes as documented, round
// trips, and every way a crafted, cut or changed header or base is told from
// a copy and from no copy; a protected copy's stream bound to its header.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "data/copies/RecoveryCopy.h"
#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"

namespace {

const std::string kDiary = "1\x80"
                           "5\x80"
                           "3\x80"
                           "2002\x80Hi\x80";

// Hands out one byte per read, as a slow file might: the reader must not
// take a short read for the end.
class TrickleSource : public ByteSource {
public:
    explicit TrickleSource(std::string_view bytes) : m_bytes(bytes) {}
    size_t Read(char* buffer, size_t size) override {
        return m_bytes.copy(buffer, size > 0 ? 1 : 0, m_pos++);
    }
    std::string Rest() const {
        return std::string(m_bytes.substr(std::min(m_pos, m_bytes.size())));
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

std::string HeaderBytes(const RecoveryHeader& header) {
    std::string bytes;
    StringSink sink(bytes);
    EXPECT_TRUE(WriteRecoveryHeader(sink, header));
    return bytes;
}

std::string Le(uint64_t value, size_t width) {
    std::string out;
    for (size_t i = 0; i < width; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// BLAKE2b of the bytes, 32 bytes long, as libsodium's generic hash makes it.
std::string Blake2b(const std::string& bytes) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// A header put together field by field, as the layout in the header file
// gives it, so that a row can spoil any one field; its hash is made over
// the spoiled fields, so that the check behind the hash is reached.
std::string Craft(uint64_t version, uint64_t known, uint64_t length, const std::string& path) {
    const std::string fields = std::string(kRecoveryMagic) + Le(version, 4) + Le(known, 1) +
                               Le(1234, 8) + Le(5678, 8) + Le(9012, 8) + Le(length, 4) + path;
    return version == 1 ? fields : fields + Blake2b(fields);
}

TEST(RecoveryCopy, TheBytesFollowTheDocumentedLayout) {
    RecoveryHeader header;
    header.path = "C:\\d.tmb";
    header.stampKnown = true;
    header.stampSize = 1234;
    header.stampLastWrite = 5678;
    header.copyTime = 9012;
    EXPECT_EQ(HeaderBytes(header), Craft(4, 1, 8, "C:\\d.tmb"));
    EXPECT_EQ(RecoveryHeaderBytes(header), HeaderBytes(header));
    EXPECT_EQ(RecoveryHeaderSize(header), 57u + 8u + 32u);
    EXPECT_EQ(kRecoveryMagic, std::string_view("Tamsel Diary Recovery\r\n\x1A"));
    // As an older build wrote it, without the base.
    header.withBase = false;
    EXPECT_EQ(HeaderBytes(header), Craft(2, 1, 8, "C:\\d.tmb"));
    EXPECT_EQ(RecoveryHeaderSize(header), 57u + 8u + 32u);
}

TEST(RecoveryCopy, RoundTripsLeaveTheSourceAtTheDiary) {
    const struct {
        const char* name;
        RecoveryHeader header;
    } rows[] = {
        {"unnamed, stamp unknown", {"", false, 0, 0, 133000000000000000ull}},
        {"ASCII path", {"C:\\Users\\me\\My Diary.tmb", true, 40955904, 133780000000000000ull, 1}},
        {"several scripts",
         {"C:\\Users\\\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1\\\xd0\x96\xd1\x83\xd0\xba\\"
          "\xe6\x97\xa5\xe8\xa8\x98 \xf0\x9f\x93\x94.tmb",
          true, 0, 0, 0}},
        {"path, stamp unknown", {"D:\\a.tmb", false, 0, 0, ~0ull}},
        {"whole 64 bits", {"x", true, ~0ull, 0x8000000000000001ull, 0xFEDCBA9876543210ull}},
        {"longest path", {std::string(kMaxRecoveryPathBytes, 'p'), true, 1, 2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string copy = HeaderBytes(row.header) + kDiary;
        EXPECT_TRUE(BeginsWithRecoveryMagic(copy));
        EXPECT_EQ(RecoveryHeaderSize(row.header), copy.size() - kDiary.size());
        TrickleSource source(copy);
        RecoveryHeader read;
        read.path = "left over";
        std::string problem = "left over";
        ASSERT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kCopy);
        EXPECT_TRUE(read == row.header);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(source.Rest(), kDiary);
    }
}

TEST(RecoveryCopy, ACutAtEveryByteIsDamagedButNothingIsNoCopy) {
    const std::string header = Craft(2, 1, 8, "C:\\d.tmb");
    for (size_t cut = 0; cut < header.size(); ++cut) {
        StringSource source(std::string_view(header).substr(0, cut));
        RecoveryHeader read;
        read.path = "left over";
        std::string problem;
        const RecoveryRead result = ReadRecoveryHeader(source, read, problem);
        EXPECT_EQ(result, cut == 0 ? RecoveryRead::kNotACopy : RecoveryRead::kDamaged) << cut;
        EXPECT_EQ(problem, cut == 0 ? "" : "the file ends inside the header") << cut;
        EXPECT_TRUE(read == RecoveryHeader()) << cut;
    }
}

TEST(RecoveryCopy, DamagedAndForeignHeaders) {
    std::string badMagicFirst = Craft(2, 1, 0, "");
    badMagicFirst[0] = 't';
    std::string badMagicLast = Craft(2, 1, 0, "");
    badMagicLast[kRecoveryMagic.size() - 1] = '\n';
    const struct {
        const char* name;
        std::string bytes;
        RecoveryRead result;
        const char* problem;
    } rows[] = {
        {"version 0", Craft(0, 1, 0, ""), RecoveryRead::kDamaged, "version 0 is not known"},
        {"version 3", Craft(3, 1, 0, ""), RecoveryRead::kDamaged, "version 3 is not known"},
        {"version 5", Craft(5, 1, 0, ""), RecoveryRead::kDamaged, "version 5 is not known"},
        {"stamp flag 2", Craft(2, 2, 0, ""), RecoveryRead::kDamaged,
         "the stamp's flag is neither 0 nor 1"},
        {"stamp flag 2, version 1", Craft(1, 2, 0, ""), RecoveryRead::kDamaged,
         "the stamp's flag is neither 0 nor 1"},
        {"length one beyond the bound", Craft(2, 1, kMaxRecoveryPathBytes + 1, "") + kDiary,
         RecoveryRead::kDamaged, "the path's length 98302 is beyond 98301 bytes"},
        {"length of 32 bits", Craft(2, 1, 0xFFFFFFFF, ""), RecoveryRead::kDamaged,
         "the path's length 4294967295 is beyond 98301 bytes"},
        {"length beyond the data", Craft(1, 1, 10, "C:\\"), RecoveryRead::kDamaged,
         "the file ends inside the header"},
        {"hash cut short", Craft(2, 1, 3, "C:\\").substr(0, 57 + 3 + 31), RecoveryRead::kDamaged,
         "the file ends inside the header"},
        {"path not UTF-8", Craft(2, 1, 3, "C:\xff") + kDiary, RecoveryRead::kDamaged,
         "the path is not UTF-8 text"},
        {"path holds a NUL", Craft(2, 1, 3, std::string("C:\0", 3)) + kDiary,
         RecoveryRead::kDamaged, "the path is not UTF-8 text"},
        {"magic's first byte", badMagicFirst, RecoveryRead::kNotACopy, ""},
        {"magic's last byte", badMagicLast, RecoveryRead::kNotACopy, ""},
        {"a diary file", kDiary, RecoveryRead::kNotACopy, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StringSource source(row.bytes);
        RecoveryHeader read;
        read.path = "left over";
        std::string problem;
        EXPECT_EQ(ReadRecoveryHeader(source, read, problem), row.result);
        EXPECT_EQ(problem, row.problem);
        EXPECT_TRUE(read == RecoveryHeader());
        EXPECT_EQ(BeginsWithRecoveryMagic(row.bytes), row.result != RecoveryRead::kNotACopy);
    }
}

// Every changed bit behind the magic is damage, never another copy: a path
// one letter off would have the recovered diary saved into another file.
TEST(RecoveryCopy, EveryFlippedBitOfTheHeaderIsDamage) {
    RecoveryHeader header;
    header.path = "C:\\Users\\me\\hdra.tmb";
    header.stampKnown = true;
    header.stampSize = 1234;
    header.stampLastWrite = 133780000000000000ull;
    header.copyTime = 133780000000000001ull;
    const std::string sound = HeaderBytes(header);
    for (size_t at = kRecoveryMagic.size(); at < sound.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = sound + kDiary;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            StringSource source(bytes);
            RecoveryHeader read;
            std::string problem;
            ASSERT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kDamaged)
                << "byte " << at << ", bit " << bit;
            EXPECT_NE(problem, "");
        }
    }
    // The path's own letter, and the reason a reader is told.
    std::string otherPath = sound;
    otherPath[otherPath.find("hdra") + 3] = 'b';
    StringSource source(otherPath);
    RecoveryHeader read;
    std::string problem;
    EXPECT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kDamaged);
    EXPECT_EQ(problem, "the header does not match its hash");
}

// A copy of an older build is read as it was written: version 2 with a
// hash and without the base, its stream bound to its own version's bytes.
TEST(RecoveryCopy, AVersion2CopyIsReadWithoutABase) {
    const std::string header = Craft(2, 1, 8, "C:\\d.tmb");
    const std::string bytes = header + kDiary;
    TrickleSource source(bytes);
    RecoveryHeader read;
    std::string problem;
    ASSERT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kCopy);
    EXPECT_TRUE(read.hashed);
    EXPECT_FALSE(read.withBase);
    EXPECT_EQ(read.path, "C:\\d.tmb");
    EXPECT_EQ(source.Rest(), kDiary);
    EXPECT_EQ(RecoveryAdditionalData(read), header);
}

// A copy written before the header had a hash is still read, and says so;
// its stream was bound to nothing.
TEST(RecoveryCopy, AVersion1CopyIsReadAsUnhashed) {
    const std::string bytes = Craft(1, 1, 8, "C:\\d.tmb") + kDiary;
    TrickleSource source(bytes);
    RecoveryHeader read;
    std::string problem;
    ASSERT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kCopy);
    EXPECT_FALSE(read.hashed);
    EXPECT_FALSE(read.withBase);
    EXPECT_EQ(read.path, "C:\\d.tmb");
    EXPECT_EQ(read.copyTime, 9012u);
    EXPECT_EQ(RecoveryHeaderSize(read), 57u + 8u);
    EXPECT_EQ(source.Rest(), kDiary);
    EXPECT_EQ(RecoveryAdditionalData(read), "");
    RecoveryHeader current = read;
    current.hashed = true;
    current.withBase = true;
    EXPECT_EQ(RecoveryAdditionalData(current), HeaderBytes(current));
}

// A protected copy's stream opens only behind the header it was written
// with: a header made anew for another path, its hash recomputed as anyone
// can, and put before the same stream, fails at the first chunk.
TEST(RecoveryCopy, AProtectedCopysStreamIsBoundToItsHeader) {
    const std::unique_ptr<protect::DiaryKey> key =
        protect::DiaryKey::Create("pw", protect::KdfLimits{1, 8192});
    ASSERT_TRUE(key);
    RecoveryHeader header;
    header.path = "C:\\hdra.tmb";
    header.copyTime = 1;
    const std::string headerBytes = HeaderBytes(header);
    std::string copy = headerBytes;
    {
        StringSink sink(copy);
        protect::ProtectedSink protectedSink(sink, *key, RecoveryAdditionalData(header));
        ASSERT_TRUE(protectedSink.Write(kDiary) && protectedSink.Finish());
    }
    const std::string stream = copy.substr(headerBytes.size());

    // What a reader of the copy does: the header, then the stream bound to it.
    const auto readBack = [&](const std::string& bytes, std::string& plain) {
        StringSource source(bytes);
        RecoveryHeader read;
        std::string problem;
        if (ReadRecoveryHeader(source, read, problem) != RecoveryRead::kCopy)
            return false;
        protect::ProtectedSource decrypted(source, *key, RecoveryAdditionalData(read));
        char buffer[256];
        for (size_t got; (got = decrypted.Read(buffer, sizeof buffer)) > 0;)
            plain.append(buffer, got);
        return decrypted.Finish();
    };
    const struct {
        const char* name;
        RecoveryHeader header;
        bool opens;
    } rows[] = {
        {"its own header", header, true},
        {"another path", {"C:\\hdrb.tmb", false, 0, 0, 1}, false},
        {"another time", {"C:\\hdra.tmb", false, 0, 0, 2}, false},
        {"another stamp", {"C:\\hdra.tmb", true, 0, 0, 1}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string plain;
        EXPECT_EQ(readBack(HeaderBytes(row.header) + stream, plain), row.opens);
        if (row.opens)
            EXPECT_EQ(plain, kDiary);
        else
            EXPECT_EQ(plain, "");
    }
}

// A header the reader would call damaged is never written.
TEST(RecoveryCopy, TheWriterRefusesAPathTheReaderWouldNot) {
    for (const std::string& path : {std::string(kMaxRecoveryPathBytes + 1, 'p'),
                                    std::string("C:\xff"), std::string("C:\0", 3)}) {
        std::string bytes;
        StringSink sink(bytes);
        RecoveryHeader header;
        header.path = path;
        EXPECT_FALSE(WriteRecoveryHeader(sink, header)) << path.size();
        EXPECT_EQ(bytes, "");
    }
}

// A base as an earlier run of the program made it, under its own key.
DiaryBase BaseOf(const RecordHashKey& key, const std::vector<DiaryRecord>& records) {
    std::vector<DiaryBase::Entry> entries;
    for (const DiaryRecord& r : records)
        entries.push_back({r.day, r.month, r.year, HashRecordText(r.text, key)});
    DiaryBase base;
    EXPECT_TRUE(base.Restore(key, entries));
    return base;
}

std::string BaseBytes(const DiaryBase* base) {
    std::string bytes;
    StringSink sink(bytes);
    EXPECT_TRUE(WriteRecoveryBase(sink, base));
    return bytes;
}

std::string Bytes(const RecordHashKey& key) {
    return std::string(reinterpret_cast<const char*>(key.data()), key.size());
}

std::string CraftEntry(int day, int month, int year, const RecordHash& hash) {
    return Le(static_cast<uint16_t>(day), 2) + Le(static_cast<uint16_t>(month), 2) +
           Le(static_cast<uint16_t>(year), 2) +
           std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

// A base put together as the layout gives it, its hash over what was put.
std::string CraftBase(uint64_t count, const RecordHashKey& key, const std::string& entries) {
    const std::string fields = Le(count, 4) + Bytes(key) + entries;
    return fields + Blake2b(fields);
}

const RecordHashKey kOtherKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

bool SameEntries(const DiaryBase& a, const DiaryBase& b) {
    if (a.Key() != b.Key() || a.Size() != b.Size())
        return false;
    for (size_t i = 0; i < a.Size(); ++i) {
        const DiaryBase::Entry& x = a.Entries()[i];
        const DiaryBase::Entry& y = b.Entries()[i];
        if (x.day != y.day || x.month != y.month || x.year != y.year || x.hash != y.hash)
            return false;
    }
    return true;
}

TEST(RecoveryCopy, TheBaseFollowsTheDocumentedLayout) {
    const DiaryBase base = BaseOf(kOtherKey, {{-7, 3, 2002, "Hi"}, {98, 98, 9999, "milk"}});
    EXPECT_EQ(BaseBytes(&base),
              CraftBase(2, kOtherKey,
                        CraftEntry(-7, 3, 2002, HashRecordText("Hi", kOtherKey)) +
                            CraftEntry(98, 98, 9999, HashRecordText("milk", kOtherKey))));
    EXPECT_EQ(RecoveryBaseSize(base), 4u + 16u + 2 * 22u + 32u);
    // No base is written as an empty one, which is the same to a merge.
    EXPECT_EQ(BaseBytes(nullptr), CraftBase(0, ProcessHashKey(), ""));
}

// A copy read back past its header holds the base with the key and every
// record's hash it was written with, and the source is left at the diary's
// first byte.
TEST(RecoveryCopy, BasesRoundTripBehindTheHeaderLeavingTheSourceAtTheDiary) {
    std::vector<DiaryRecord> many;
    for (short day = 1; day <= 28; ++day)
        for (short month = 1; month <= 12; ++month)
            many.push_back({day, month, 2026, CString(std::to_string(day * month).c_str())});
    std::sort(many.begin(), many.end(), [](const DiaryRecord& a, const DiaryRecord& b) {
        return CompareKeys(a.day, a.month, a.year, b.day, b.month, b.year) < 0;
    });
    std::string problemOfHeader;
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(5, 3, 2002, "Hi");
    diary.SetTodo("milk");
    const struct {
        const char* name;
        DiaryBase base;
    } rows[] = {
        {"empty, this run's key", DiaryBase()},
        {"of a diary, this run's key", DiaryBase::Of(diary)},
        {"the list's extreme keys, another key",
         BaseOf(kOtherKey, {{SHRT_MIN, SHRT_MIN, 1, "first"},
                            {-1, 1, 2002, ""},
                            {kAlarmKey, kAlarmKey, kPseudoYear, "alarm"},
                            {kTodoKey, kTodoKey, kPseudoYear, "todo"},
                            {SHRT_MAX, 98, kPseudoYear, "last"}})},
        {"a year of days, another key", BaseOf(kOtherKey, many)},
    };
    RecoveryHeader header;
    header.path = "C:\\d.tmb";
    header.stampKnown = true;
    header.stampSize = 1234;
    header.stampLastWrite = 5678;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = HeaderBytes(header) + BaseBytes(&row.base) + kDiary;
        EXPECT_EQ(RecoveryHeaderSize(header) + RecoveryBaseSize(row.base),
                  bytes.size() - kDiary.size());
        TrickleSource source(bytes);
        RecoveryHeader readHeader;
        ASSERT_EQ(ReadRecoveryHeader(source, readHeader, problemOfHeader), RecoveryRead::kCopy);
        EXPECT_TRUE(readHeader == header);
        EXPECT_TRUE(readHeader.withBase);
        DiaryBase read = BaseOf(kOtherKey, {{1, 1, 1999, "left over"}});
        std::string problem = "left over";
        ASSERT_TRUE(ReadRecoveryBase(source, read, problem));
        EXPECT_EQ(problem, "");
        EXPECT_TRUE(SameEntries(read, row.base));
        EXPECT_EQ(source.Rest(), kDiary);
    }
}

// A cut, a changed byte or keys no list holds in that order are damage, and
// leave no base: a wrong base would take the user's changes for the other
// side's.
TEST(RecoveryCopy, ADamagedBaseIsToldAndLeavesNone) {
    const DiaryBase base = BaseOf(kOtherKey, {{5, 3, 2002, "Hi"}, {98, 98, 9999, "milk"}});
    const std::string sound = BaseBytes(&base);
    const auto read = [](const std::string& bytes, std::string& problem) {
        StringSource source(bytes);
        DiaryBase got = BaseOf(kOtherKey, {{1, 1, 1999, "left over"}});
        const bool whole = ReadRecoveryBase(source, got, problem);
        EXPECT_EQ(got.Size(), 0u);
        EXPECT_EQ(got.Key(), ProcessHashKey());
        return whole;
    };
    for (size_t cut = 0; cut < sound.size(); ++cut) {
        std::string problem;
        EXPECT_FALSE(read(sound.substr(0, cut), problem)) << cut;
        EXPECT_EQ(problem, "the file ends inside the base of the merge") << cut;
    }
    for (size_t at = 0; at < sound.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = sound + kDiary;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            std::string problem;
            EXPECT_FALSE(read(bytes, problem)) << "byte " << at << ", bit " << bit;
            EXPECT_NE(problem, "");
        }
    }
    const RecordHash hash = HashRecordText("x", kOtherKey);
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } rows[] = {
        {"a changed hash byte", sound.substr(0, sound.size() - 1) + "\x01",
         "the base of the merge does not match its hash"},
        {"out of key order",
         CraftBase(2, kOtherKey, CraftEntry(6, 3, 2002, hash) + CraftEntry(5, 3, 2002, hash)),
         "the base of the merge holds a key out of order or out of range"},
        {"a key twice",
         CraftBase(2, kOtherKey, CraftEntry(5, 3, 2002, hash) + CraftEntry(5, 3, 2002, hash)),
         "the base of the merge holds a key out of order or out of range"},
        {"the list's head", CraftBase(1, kOtherKey, CraftEntry(0, 0, 0, hash)),
         "the base of the merge holds a key out of order or out of range"},
        {"the list's end marker",
         CraftBase(1, kOtherKey, CraftEntry(kEndMarkerKey, kEndMarkerKey, kPseudoYear, hash)),
         "the base of the merge holds a key out of order or out of range"},
        // Found out at the end of the bytes, never by an allocation.
        {"a count of 32 bits", CraftBase(0xFFFFFFFF, kOtherKey, CraftEntry(5, 3, 2002, hash)),
         "the file ends inside the base of the merge"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string problem;
        EXPECT_FALSE(read(row.bytes + kDiary, problem));
        EXPECT_EQ(problem, row.problem);
    }
}

TEST(RecoveryCopy, UtcTimesOfTheCount) {
    const struct {
        uint64_t fileTime;
        const char* text;
    } rows[] = {
        {0, "1601-01-01 00:00:00 UTC"},
        {116444736000000000ull, "1970-01-01 00:00:00 UTC"},
        {116444735990000000ull, "1969-12-31 23:59:59 UTC"},
        // 2026-12-13 14:05:09 is 1797170709 seconds after 1970.
        {116444736000000000ull + 17971707090000000ull + 9999999, "2026-12-13 14:05:09 UTC"},
        {116444736000000000ull + 951782400ull * 10000000, "2000-02-29 00:00:00 UTC"},
        {116444736000000000ull + 951868800ull * 10000000, "2000-03-01 00:00:00 UTC"},
        {116444736000000000ull + 4107542399ull * 10000000, "2100-02-28 23:59:59 UTC"},
        {116444736000000000ull + 4107542400ull * 10000000, "2100-03-01 00:00:00 UTC"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatUtcFileTime(row.fileTime), row.text) << row.fileTime;
}

} // namespace
