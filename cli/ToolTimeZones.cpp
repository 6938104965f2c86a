/*
 * Chooses at build time between the Windows time zone source and the zone info files used
 * elsewhere.
 */
#include "cli/ToolTimeZones.h"

#ifdef _WIN32
#include "platform/WindowsTimeZones.h"
#endif

std::unique_ptr<TimeZones> SystemTimeZones() {
#ifdef _WIN32
    return std::make_unique<WindowsTimeZones>();
#else
    return std::make_unique<ZoneInfoFiles>();
#endif
}
