/*
 * Answers what offset a zone had at a moment from compiled TZif files. Offset checks the name,
 * reads and parses the file on first use, and then finds the last transition at or before the
 * moment by binary search. Parsed zones and failed names are both remembered for the object's
 * life, so a file is tried once. Offset changes these maps without a lock, so threads sharing an
 * object must take turns.
 */
#include "data/exchange/TimeZones.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Explicit ranges keep the answer independent of the locale, and no byte of a non-ASCII character
// matches.
bool IsZoneCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
}

// Big-endian: 00 00 0E 10 gives 14 * 256 + 16 = 3600. The cast to unsigned char keeps bytes from
// 0x80 up from being sign-extended into the higher ones. The caller makes sure that four bytes are
// there.
uint32_t Read32(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

int64_t Read64(const std::string& bytes, size_t at) {
    return static_cast<int64_t>((static_cast<uint64_t>(Read32(bytes, at)) << 32) |
                                Read32(bytes, at + 4));
}

// In the order the header stores them. They are 32-bit in the file but held in 64 bits, so the
// products in BlockSize cannot wrap.
struct Counts {
    uint64_t isut, isstd, leap, time, type, chars;
};

bool ReadHeader(const std::string& bytes, size_t at, Counts& counts) {
    if (bytes.size() < at + 44 || bytes.compare(at, 4, "TZif") != 0)
        return false;
    counts = {Read32(bytes, at + 20), Read32(bytes, at + 24), Read32(bytes, at + 28),
              Read32(bytes, at + 32), Read32(bytes, at + 36), Read32(bytes, at + 40)};
    // Parse needs at least one type for the offset before the first transition, and a one-byte
    // index can reach no more than 256.
    return counts.type > 0 && counts.type <= 256;
}

uint64_t BlockSize(const Counts& c, uint64_t timeSize) {
    // Two transitions, two types and 8 name characters take 8 + 2 + 12 + 8 = 30 bytes with 4-byte
    // times, and 38 with 8-byte ones.
    return c.time * timeSize + c.time + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isstd +
           c.isut;
}

} // namespace

bool IsZoneName(const std::string& zone) {
    if (zone.empty() || zone.size() > 255)
        return false;
    size_t start = 0;
    while (true) {
        // Without a further '/' find gives npos, which min turns into the end of the name. A
        // trailing slash leaves an empty last part, so "Europe/" is refused.
        const size_t end = std::min(zone.find('/', start), zone.size());
        const std::string part = zone.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (!std::all_of(part.begin(), part.end(), IsZoneCharacter))
            return false;
        if (end == zone.size())
            return true;
        start = end + 1;
    }
}

ZoneInfoFiles::ZoneInfoFiles(std::string folder) : m_folder(std::move(folder)) {}

bool ZoneInfoFiles::Parse(const std::string& bytes, Zone& zone) {
    Counts counts{};
    if (!ReadHeader(bytes, 0, counts))
        return false;
    size_t at = 44;
    uint64_t timeSize = 4;
    if (bytes[4] >= '2') {
        // The second header and block, with 64-bit times, follow the first.
        const uint64_t skip = BlockSize(counts, 4);
        if (bytes.size() < at + skip)
            return false;
        at += skip;
        if (!ReadHeader(bytes, at, counts))
            return false;
        at += 44;
        timeSize = 8;
    }
    // ReadHeader has shown that the header fits, so at is within the bytes and the subtraction
    // cannot wrap. All reads below rely on this check.
    if (bytes.size() - at < BlockSize(counts, timeSize))
        return false;
    const size_t times = at;
    const size_t indexes = times + counts.time * timeSize;
    const size_t types = indexes + counts.time;
    std::vector<int> typeOffsets(counts.type);
    std::vector<bool> typeDst(counts.type);
    for (uint64_t i = 0; i < counts.type; ++i) {
        // A type is 6 bytes: the offset in 4, the daylight flag, and a name index not used here.
        // The signed cast gives zones west of Greenwich their negative offsets, such as -18000.
        typeOffsets[i] = static_cast<int32_t>(Read32(bytes, types + i * 6));
        typeDst[i] = bytes[types + i * 6 + 4] != 0;
    }
    zone = Zone();
    for (uint64_t i = 0; i < counts.time; ++i) {
        const int64_t time = timeSize == 8 ? Read64(bytes, times + i * 8)
                                           : static_cast<int32_t>(Read32(bytes, times + i * 4));
        const auto index = static_cast<unsigned char>(bytes[indexes + i]);
        // Times must rise strictly, since Offset searches them by halves. A false return here
        // leaves zone partly filled, so the caller must drop it.
        if (index >= counts.type || (!zone.times.empty() && time <= zone.times.back()))
            return false;
        zone.times.push_back(time);
        zone.offsets.push_back(typeOffsets[index]);
    }
    // Before the first transition: the first standard-time type, as the
    // format's description says readers should take.
    zone.before = typeOffsets[0];
    for (uint64_t i = 0; i < counts.type; ++i) {
        if (!typeDst[i]) {
            zone.before = typeOffsets[i];
            break;
        }
    }
    return true;
}

bool ZoneInfoFiles::Offset(const std::string& name, int64_t utc, int& offset) {
    // The name is checked before it becomes part of a path.
    if (!IsZoneName(name) || m_unknown.count(name))
        return false;
    auto found = m_zones.find(name);
    if (found == m_zones.end()) {
        std::ifstream file(std::filesystem::u8path(m_folder + "/" + name), std::ios::binary);
        std::string bytes;
        if (file)
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        Zone zone;
        if (!file || !Parse(bytes, zone)) {
            m_unknown[name] = true;
            return false;
        }
        found = m_zones.emplace(name, std::move(zone)).first;
    }
    const Zone& zone = found->second;
    // The first transition after utc, so the one before it applies, and a moment exactly on a
    // transition already has the new offset. With times 100 and 200, 99 gets before, 100 the first
    // offset and 200 the second.
    const auto after = std::upper_bound(zone.times.begin(), zone.times.end(), utc);
    offset =
        after == zone.times.begin() ? zone.before : zone.offsets[(after - zone.times.begin()) - 1];
    return true;
}
