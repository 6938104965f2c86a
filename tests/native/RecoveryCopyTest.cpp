// The recovery copy's header: its bytes as documented, round trips, and
// every way a crafted, cut or changed header is told from a copy and from no
// copy; a protected copy's stream bound to its header.
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "data/copies/RecoveryCopy.h"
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
    EXPECT_EQ(HeaderBytes(header), Craft(2, 1, 8, "C:\\d.tmb"));
    EXPECT_EQ(RecoveryHeaderBytes(header), HeaderBytes(header));
    EXPECT_EQ(RecoveryHeaderSize(header), 57u + 8u + 32u);
    EXPECT_EQ(kRecoveryMagic, std::string_view("Tamsel Diary Recovery\r\n\x1A"));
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

// A copy written before the header had a hash is still read, and says so;
// its stream was bound to nothing.
TEST(RecoveryCopy, AVersion1CopyIsReadAsUnhashed) {
    const std::string bytes = Craft(1, 1, 8, "C:\\d.tmb") + kDiary;
    TrickleSource source(bytes);
    RecoveryHeader read;
    std::string problem;
    ASSERT_EQ(ReadRecoveryHeader(source, read, problem), RecoveryRead::kCopy);
    EXPECT_FALSE(read.hashed);
    EXPECT_EQ(read.path, "C:\\d.tmb");
    EXPECT_EQ(read.copyTime, 9012u);
    EXPECT_EQ(RecoveryHeaderSize(read), 57u + 8u);
    EXPECT_EQ(source.Rest(), kDiary);
    EXPECT_EQ(RecoveryAdditionalData(read), "");
    RecoveryHeader current = read;
    current.hashed = true;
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
