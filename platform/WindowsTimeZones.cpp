/*
 * Works out a zone's offset from UTC, in seconds, at a given moment. The IANA name is looked up in
 * built-in tables for its Windows key name, Windows supplies that zone's rules for the year, and
 * the moment is converted to local time under them. The helpers carry times between seconds since
 * 1970 and calendar fields.
 */
#include "platform/WindowsTimeZones.h"

#include <windows.h>

#include <cstring>

namespace {

struct NamePair {
    const char* first;
    const char* second;
};

// Made at configure time from CLDR's windowsZones.xml and tzdata's links.
const NamePair kWindowsZones[] = {
#include "WindowsZoneTable.inc"
};
const NamePair kLinks[] = {
#include "ZoneLinkTable.inc"
};

const char* Find(const std::string& iana) {
    for (const NamePair& pair : kWindowsZones) {
        if (iana == pair.first)
            return pair.second;
    }
    return nullptr;
}

// FILETIME counts from the start of 1601, so this shifts between its epoch and 1970.
constexpr int64_t kSecondsTo1970 = 11644473600LL;

bool ToSystemTime(int64_t seconds, SYSTEMTIME& time) {
    // A tick is 100 nanoseconds, ten million to a second. The sum must not be negative or the cast
    // would wrap; Offset rules that out before calling.
    const uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsTo1970) * 10000000ULL;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(ticks);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return FileTimeToSystemTime(&file, &time) != FALSE;
}

bool ToSeconds(const SYSTEMTIME& time, int64_t& seconds) {
    FILETIME file;
    if (!SystemTimeToFileTime(&time, &file))
        return false;
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    seconds = static_cast<int64_t>(ticks / 10000000ULL) - kSecondsTo1970;
    return true;
}

} // namespace

std::string WindowsZoneName(const std::string& iana) {
    if (const char* name = Find(iana))
        return name;
    // The table names many zones by their older names: try the other names
    // the tz database links with this one.
    for (const NamePair& link : kLinks) {
        // A link is followed in either direction, but only one step.
        const char* other = iana == link.first    ? link.second
                            : iana == link.second ? link.first
                                                  : nullptr;
        if (other) {
            if (const char* name = Find(other))
                return name;
        }
    }
    return std::string();
}

bool WindowsTimeZones::Offset(const std::string& zone, int64_t utc, int& offset) {
    const std::string name = WindowsZoneName(zone);
    SYSTEMTIME universal;
    // The key name array has 128 units, so 127 characters is the longest name that leaves room for
    // the closing zero.
    if (name.empty() || name.size() >= 128 || utc < -kSecondsTo1970 ||
        !ToSystemTime(utc, universal))
        return false;
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    for (size_t i = 0; i < name.size(); ++i)
        dynamic.TimeZoneKeyName[i] = static_cast<WCHAR>(name[i]);
    TIME_ZONE_INFORMATION rules{};
    SYSTEMTIME local;
    int64_t localSeconds = 0;
    if (!GetTimeZoneInformationForYear(universal.wYear, &dynamic, &rules) ||
        !SystemTimeToTzSpecificLocalTime(&rules, &universal, &local) ||
        !ToSeconds(local, localSeconds))
        return false;
    // The local clock fields were counted as if they were UTC, so the difference is the offset:
    // 13:00 local at 12:00 UTC gives 3600.
    offset = static_cast<int>(localSeconds - utc);
    return true;
}
