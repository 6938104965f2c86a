// Time zones by their IANA names ("Europe/Berlin"): the offset from UTC that
// a zone had at a moment. The import asks it for the day an entry was written
// in; each system answers from its own zone data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TimeZones {
public:
    virtual ~TimeZones() = default;
    // The zone's offset from UTC in seconds at utc (seconds since
    // 1970-01-01 00:00 UTC); false for a zone it does not know.
    virtual bool Offset(const std::string& zone, int64_t utc, int& offset) = 0;
};

// Whether the name has the form of an IANA zone: parts of letters, digits,
// '_', '-' and '+' joined by '/', none of them "." or "..", so that it names
// a file below the zone folder and nothing else.
bool IsZoneName(const std::string& zone);

// The compiled zone files of the tz database (the zoneinfo folder of Unix
// systems), read once per zone. Past a file's last transition the zone keeps
// the offset of that transition: the files of the tz database as Debian
// builds them hold transitions up to 2037.
class ZoneInfoFiles : public TimeZones {
public:
    explicit ZoneInfoFiles(std::string folder = "/usr/share/zoneinfo");
    bool Offset(const std::string& zone, int64_t utc, int& offset) override;

    struct Zone {
        std::vector<int64_t> times; // transitions, ascending
        std::vector<int> offsets;   // the offset from each transition on
        int before = 0;             // the offset before the first
    };
    // The zone of a file's bytes; false for anything but a TZif file.
    static bool Parse(const std::string& bytes, Zone& zone);

private:
    std::string m_folder;
    std::map<std::string, Zone> m_zones;
    std::map<std::string, bool> m_unknown;
};
