/*
 * Writes and reads the two hashed blocks that stand before a diary's bytes in a recovery copy: the
 * header and the base of the merge. FieldBytes builds the header's bytes for writing and builds
 * them again to check what was read, so the writing and the reading side must change together. A
 * reader takes ReadRecoveryHeader first, and ReadRecoveryBase next if withBase came back true.
 * Both fail with a reason in problem, and both compare the hash before the content is judged as a
 * whole.
 */
#include "data/copies/RecoveryCopy.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "base/Utf8.h"
#include "data/diary/Dates.h"

namespace {

// Emits the lowest byte first whatever the machine's own byte order: 4 in a width of 4 becomes 04
// 00 00 00. Bits above the width are dropped, and the width must not exceed 8, the bytes of the
// value.
void PutLittleEndian(uint64_t value, size_t width, std::string& out) {
    for (size_t i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The width must be at most 8, the size of the buffer. On a short read value keeps what it held.
bool ReadLittleEndian(ByteSource& source, size_t width, uint64_t& value) {
    unsigned char bytes[8];
    if (ReadFully(source, reinterpret_cast<char*>(bytes), width) != width)
        return false;
    value = 0;
    // From the last byte down, each step pushes the earlier ones up by 8 bits: the bytes 02 01
    // give 0x01, then 0x0102.
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[i];
    return true;
}

// Asked by both RecoveryHeaderBytes and ReadFields, so that what one writes the other accepts. A
// NUL is valid UTF-8 and therefore needs its own test.
bool IsPathValid(std::string_view path) {
    return path.size() <= kMaxRecoveryPathBytes && path.find('\0') == std::string_view::npos &&
           utf8::IsValid(path);
}

// The version 1 header had no hash, the version 2 copy no base.
constexpr uint32_t kUnhashedVersion = 1;
constexpr uint32_t kBaselessVersion = 2;

// Never gives version 1, which is only read. ReadFields calls this for hashed headers alone, where
// withBase is enough to tell 4 from 2.
uint32_t VersionOf(const RecoveryHeader& header) {
    return header.withBase ? kRecoveryVersion : kBaselessVersion;
}

// Of a base: the count, the key, and per record its key and hash.
constexpr size_t kBaseHeadSize = 4 + std::tuple_size<RecordHashKey>::value;
constexpr size_t kBaseEntrySize = 2 + 2 + 2 + std::tuple_size<RecordHash>::value;
// Records read at a time.
constexpr size_t kBaseBlockEntries = 4096;

// BLAKE2b without a key. The output length is one of its parameters, so another kRecoveryHashSize
// would change the whole hash and not just cut or extend it.
std::string HashOf(std::string_view bytes) {
    std::string hash(kRecoveryHashSize, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(&hash[0]), hash.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return hash;
}

// The header's fields in the layout's order, without the hash.
std::string FieldBytes(const RecoveryHeader& header, uint32_t version) {
    // The order and widths here must match the reads in ReadFields and the sum in
    // RecoveryHeaderSize.
    std::string bytes(kRecoveryMagic);
    PutLittleEndian(version, 4, bytes);
    PutLittleEndian(header.stampKnown ? 1 : 0, 1, bytes);
    PutLittleEndian(header.stampSize, 8, bytes);
    PutLittleEndian(header.stampLastWrite, 8, bytes);
    PutLittleEndian(header.copyTime, 8, bytes);
    PutLittleEndian(header.path.size(), 4, bytes);
    bytes += header.path;
    return bytes;
}

// The fields behind the magic; false, with the reason, on damage.
bool ReadFields(ByteSource& source, RecoveryHeader& header, std::string& problem) {
    const char* const cut = "the file ends inside the header";
    uint64_t version = 0, known = 0, length = 0;
    if (!ReadLittleEndian(source, 4, version)) {
        problem = cut;
        return false;
    }
    if (version != kRecoveryVersion && version != kBaselessVersion && version != kUnhashedVersion) {
        problem = "version " + std::to_string(version) + " is not known";
        return false;
    }
    header.hashed = version != kUnhashedVersion;
    // Must be set before the hash is compared, as VersionOf rebuilds the version number from it.
    header.withBase = version == kRecoveryVersion;
    if (!ReadLittleEndian(source, 1, known) || !ReadLittleEndian(source, 8, header.stampSize) ||
        !ReadLittleEndian(source, 8, header.stampLastWrite) ||
        !ReadLittleEndian(source, 8, header.copyTime) || !ReadLittleEndian(source, 4, length)) {
        problem = cut;
        return false;
    }
    // A bool cannot hold a 2, which would quietly turn into 0; in version 1 there is no hash that
    // would notice.
    if (known > 1) {
        problem = "the stamp's flag is neither 0 nor 1";
        return false;
    }
    header.stampKnown = known == 1;
    if (length > kMaxRecoveryPathBytes) {
        problem = "the path's length " + std::to_string(length) + " is beyond " +
                  std::to_string(kMaxRecoveryPathBytes) + " bytes";
        return false;
    }
    header.path.assign(static_cast<size_t>(length), '\0');
    if (length > 0 &&
        ReadFully(source, &header.path[0], header.path.size()) != header.path.size()) {
        problem = cut;
        return false;
    }
    if (header.hashed) {
        std::string hash(kRecoveryHashSize, '\0');
        if (ReadFully(source, &hash[0], hash.size()) != hash.size()) {
            problem = cut;
            return false;
        }
        // Before the fields are judged: a changed byte is damage, whatever it made.
        if (sodium_memcmp(hash.data(), HashOf(FieldBytes(header, VersionOf(header))).data(),
                          hash.size()) != 0) {
            problem = "the header does not match its hash";
            return false;
        }
    }
    // Version 1 comes here too, with a path that no hash covers.
    if (!IsPathValid(header.path)) {
        problem = "the path is not UTF-8 text";
        return false;
    }
    return true;
}

} // namespace

bool operator==(const RecoveryHeader& a, const RecoveryHeader& b) {
    return a.path == b.path && a.stampKnown == b.stampKnown && a.stampSize == b.stampSize &&
           a.stampLastWrite == b.stampLastWrite && a.copyTime == b.copyTime &&
           a.hashed == b.hashed && a.withBase == b.withBase;
}

// The fixed fields make 57 bytes, so a path of 10 bytes gives 57 + 10 + 32 = 99 with the hash and
// 67 without it.
size_t RecoveryHeaderSize(const RecoveryHeader& header) {
    return kRecoveryMagic.size() + 4 + 1 + 8 + 8 + 8 + 4 + header.path.size() +
           (header.hashed ? kRecoveryHashSize : 0);
}

std::string RecoveryHeaderBytes(const RecoveryHeader& header) {
    if (!IsPathValid(header.path))
        return "";
    // The field hashed is not consulted: a header read from version 1 would come out as version 2,
    // with a hash.
    std::string bytes = FieldBytes(header, VersionOf(header));
    return bytes + HashOf(bytes);
}

// The bytes are rebuilt from the fields, not kept from the file. For a header that was read they
// equal the file's, because ReadFields has checked the hash over the same rebuilding.
std::string RecoveryAdditionalData(const RecoveryHeader& header) {
    return header.hashed ? RecoveryHeaderBytes(header) : std::string();
}

bool WriteRecoveryHeader(ByteSink& sink, const RecoveryHeader& header) {
    const std::string bytes = RecoveryHeaderBytes(header);
    // Empty bytes mean a refused path; the sink is then left untouched.
    return !bytes.empty() && sink.Write(bytes);
}

RecoveryRead ReadRecoveryHeader(ByteSource& source, RecoveryHeader& header, std::string& problem) {
    header = RecoveryHeader();
    problem.clear();
    // The magic a byte at a time: a file that is no copy is told at its
    // first differing byte, and a cut magic from a foreign file.
    size_t matched = 0;
    char c = 0;
    // Ends at a full match or at the source's end, and the count tells which: 0 is an empty file,
    // 1 to 23 a cut copy, 24 goes on to the fields.
    while (matched < kRecoveryMagic.size() && ReadFully(source, &c, 1) == 1) {
        if (c != kRecoveryMagic[matched])
            return RecoveryRead::kNotACopy;
        ++matched;
    }
    if (matched == 0)
        return RecoveryRead::kNotACopy; // empty
    if (matched < kRecoveryMagic.size()) {
        problem = "the file ends inside the header";
        return RecoveryRead::kDamaged;
    }
    if (!ReadFields(source, header, problem)) {
        // ReadFields fills the header as it goes, so a failure leaves fields behind that must not
        // reach the caller.
        header = RecoveryHeader();
        return RecoveryRead::kDamaged;
    }
    return RecoveryRead::kCopy;
}

bool WriteRecoveryBase(ByteSink& sink, const DiaryBase* base) {
    // A missing base is written as one without records, so the block is present either way and
    // takes 20 + 32 = 52 bytes.
    const DiaryBase none;
    const DiaryBase& kept = base ? *base : none;
    std::string bytes;
    bytes.reserve(RecoveryBaseSize(kept));
    PutLittleEndian(kept.Size(), 4, bytes);
    bytes.append(reinterpret_cast<const char*>(kept.Key().data()), kept.Key().size());
    for (const DiaryBase::Entry& e : kept.Entries()) {
        // The date's parts lie at offsets 0, 2 and 4 of an entry and the hash at 6, where
        // ReadRecoveryBase picks them up.
        PutLittleEndian(static_cast<uint16_t>(e.day), 2, bytes);
        PutLittleEndian(static_cast<uint16_t>(e.month), 2, bytes);
        PutLittleEndian(static_cast<uint16_t>(e.year), 2, bytes);
        bytes.append(reinterpret_cast<const char*>(e.hash.data()), e.hash.size());
    }
    bytes += HashOf(bytes);
    return sink.Write(bytes);
}

// A base of 3 records takes 20 + 3 * 22 + 32 = 118 bytes.
size_t RecoveryBaseSize(const DiaryBase& base) {
    return kBaseHeadSize + base.Size() * kBaseEntrySize + kRecoveryHashSize;
}

bool ReadRecoveryBase(ByteSource& source, DiaryBase& base, std::string& problem) {
    base = DiaryBase();
    problem.clear();
    const char* const cut = "the file ends inside the base of the merge";
    // Gathers all that the hash covers, the head and then the entries; the stored hash goes into a
    // string of its own.
    std::string bytes(kBaseHeadSize, '\0');
    if (ReadFully(source, &bytes[0], bytes.size()) != bytes.size()) {
        problem = cut;
        return false;
    }
    uint64_t count = 0;
    // Decoded from the buffer, as these four bytes have already left the source and are needed for
    // the hash as well.
    for (size_t i = 4; i-- > 0;)
        count = (count << 8) | static_cast<unsigned char>(bytes[i]);
    RecordHashKey key{};
    bytes.copy(reinterpret_cast<char*>(key.data()), key.size(), 4);
    // In blocks, as a file source reads unbuffered; only what the bytes
    // hold is ever allocated, so a damaged count ends at the cut.
    for (uint64_t left = count; left > 0;) {
        // A count of 5000 is read as a block of 4096 entries and one of 904. At most 4096 * 22 =
        // 90112 bytes are set aside ahead of what the source has delivered.
        const size_t block = static_cast<size_t>(std::min<uint64_t>(left, kBaseBlockEntries));
        const size_t at = bytes.size();
        bytes.resize(at + block * kBaseEntrySize);
        if (ReadFully(source, &bytes[at], block * kBaseEntrySize) != block * kBaseEntrySize) {
            problem = cut;
            return false;
        }
        left -= block;
    }
    std::string hash(kRecoveryHashSize, '\0');
    if (ReadFully(source, &hash[0], hash.size()) != hash.size()) {
        problem = cut;
        return false;
    }
    if (sodium_memcmp(hash.data(), HashOf(bytes).data(), hash.size()) != 0) {
        problem = "the base of the merge does not match its hash";
        return false;
    }
    // The count may size the vector only here, after that many entries were really read and their
    // hash matched.
    std::vector<DiaryBase::Entry> entries(static_cast<size_t>(count));
    for (size_t i = 0; i < entries.size(); ++i) {
        const char* const entry = bytes.data() + kBaseHeadSize + i * kBaseEntrySize;
        // Joins two bytes, low one first, and passes through uint16_t to get the sign back: EA 07
        // gives 2026, FF FF gives -1. The casts to unsigned char keep a byte of 0x80 or more from
        // being sign-extended where char is signed.
        const auto field = [entry](size_t at) {
            return static_cast<short>(
                static_cast<uint16_t>(static_cast<unsigned char>(entry[at]) |
                                      (static_cast<unsigned char>(entry[at + 1]) << 8)));
        };
        entries[i] = {field(0), field(2), field(4), {}};
        std::copy(entry + 6, entry + kBaseEntrySize, entries[i].hash.begin());
    }
    // A matching hash shows that the bytes are those written, not that the keys make sense, so
    // Restore can still refuse them.
    if (!base.Restore(key, std::move(entries))) {
        problem = "the base of the merge holds a key out of order or out of range";
        return false;
    }
    return true;
}

// substr stops at the end of the bytes, so input shorter than the magic compares unequal.
bool BeginsWithRecoveryMagic(std::string_view bytes) {
    return bytes.substr(0, kRecoveryMagic.size()) == kRecoveryMagic;
}

std::string FormatUtcFileTime(uint64_t fileTime) {
    const uint64_t seconds = fileTime / 10000000;
    // The seconds since midnight: 50709 is printed below as 50709 / 3600 = 14, 845 % 60 = 5 and
    // 50709 % 60 = 9, thus 14:05:09.
    const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    // The file time counts from 1601-01-01.
    int day, month, year;
    DayOfNumber(DayNumber(1, 1, 1601) + static_cast<long long>(seconds / 86400), day, month, year);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u UTC", year, month, day,
                  secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return text;
}
