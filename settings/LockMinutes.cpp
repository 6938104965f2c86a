#include "settings/LockMinutes.h"

#include <string>

const char* const kSettingLockMinutes = "LockMinutes";

namespace {
// A week: beyond it the idle count in milliseconds is no longer a lock.
const int kMostLockMinutes = 7 * 24 * 60;
} // namespace

int ParseLockMinutes(const CString& text) {
    const std::string_view digits = text.Str();
    if (digits.empty())
        return kDefaultLockMinutes;
    int minutes = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return kDefaultLockMinutes;
        minutes = minutes * 10 + (c - '0');
        if (minutes > kMostLockMinutes)
            return kDefaultLockMinutes;
    }
    return minutes;
}

CString FormatLockMinutes(int minutes) {
    return CString(std::to_string(minutes).c_str());
}
