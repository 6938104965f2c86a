// The system's own time zones for IANA names: each name is mapped to the
// Windows zone of the same rules through CLDR's public table (old and new
// names of a zone alike, through the tz database's links), and the offset
// comes from Windows' rules for that zone in that year.
#pragma once

#include "data/exchange/TimeZones.h"

class WindowsTimeZones : public TimeZones {
public:
    bool Offset(const std::string& zone, int64_t utc, int& offset) override;
};

// The Windows zone's key name for an IANA name; "" for a name the table lacks.
std::string WindowsZoneName(const std::string& iana);
