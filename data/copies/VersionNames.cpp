/*
 * Builds and parses the file names of a diary's versions and picks the files that pruning removes.
 * The name is the only record of a version's time, so VersionFileName and ParseVersionFileName
 * must agree to the character. Listing, numbering and pruning all parse the folder's names first
 * and pass over those that do not fit. VersionFilesToDelete then asks VersionsKept and returns
 * names; deleting them is left to the caller.
 */
#include "data/copies/VersionNames.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <numeric>

#include "base/PathParts.h"
#include "data/diary/Dates.h"

namespace {

const char* const kFolderSuffix = " Versions";

// A number for ordering and equality, not a true count of seconds: every month is given 31 days.
// 31 January and 1 February still differ, as 1 * 31 + 31 = 62 and 2 * 31 + 1 = 63, but differences
// between two results mean nothing.
long long Seconds(const VersionTime& t) {
    return ((((t.year * 12LL + t.month) * 31 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 +
           t.second;
}

// Weeks from Monday to Sunday: day 0, 1970-01-01, was a Thursday.
long long WeekNumber(long long dayNumber) {
    // Shifts the start of week 0 to Monday, 1969-12-29, which is day -3.
    const long long fromMonday = dayNumber + 3;
    // Division truncates towards zero, so negative values are moved down by 6 first to round down:
    // Sunday, day -4, gives (-1 - 6) / 7 = -1, while days -3 to 3 give 0 and day 4 gives 1.
    return (fromMonday >= 0 ? fromMonday : fromMonday - 6) / 7;
}

// Runs on across years, so that months can be subtracted: December 2026 is 24323 and January 2027
// is 24324.
long long MonthNumber(const VersionTime& t) {
    return t.year * 12LL + (t.month - 1);
}

} // namespace

bool IsNewer(const VersionName& a, const VersionName& b) {
    const long long sa = Seconds(a.time), sb = Seconds(b.time);
    return sa != sb ? sa > sb : a.clash > b.clash;
}

std::string VersionsFolderName(const std::string& diaryFileName) {
    return SplitFileName(diaryFileName).stem + kFolderSuffix;
}

std::string VersionFileName(const std::string& diaryFileName, const VersionName& version) {
    const PathParts diary = SplitFileName(diaryFileName);
    const VersionTime& t = version.time;
    char stamp[64];
    // Hyphens part the time too, as a Windows file name cannot hold a colon. The stamp is 20
    // characters long for a year of four digits, which the parser counts on.
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::string name = diary.stem + stamp;
    if (version.clash > 1)
        name += " (" + std::to_string(version.clash) + ")";
    return name + diary.extension;
}

std::optional<VersionName> ParseVersionFileName(const std::string& diaryFileName,
                                                const std::string& fileName) {
    const PathParts diary = SplitFileName(diaryFileName);
    const std::string& stem = diary.stem;
    const std::string& extension = diary.extension;
    // " yyyy-mm-dd hh-mm-ss"
    const size_t stampSize = 20;
    // The length is tested first, so that the stem and the extension cannot overlap in a short
    // name and the fixed positions read below exist. Names are compared case-sensitively.
    if (fileName.size() < stem.size() + stampSize + extension.size() ||
        fileName.compare(0, stem.size(), stem) != 0 ||
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const std::string rest =
        fileName.substr(stem.size(), fileName.size() - stem.size() - extension.size());
    VersionName version;
    VersionTime& t = version.time;
    // The separators also keep out a diary whose name merely begins alike: for "My Diary", the
    // file "My Diary 2 2026-12-14 10-42-05.tmb" leaves a rest with '2' at place 5, where a hyphen
    // must be.
    if (rest[0] != ' ' || rest[5] != '-' || rest[8] != '-' || rest[11] != ' ' || rest[14] != '-' ||
        rest[17] != '-' || !ReadDigits(rest, 1, 4, t.year) || !ReadDigits(rest, 6, 2, t.month) ||
        !ReadDigits(rest, 9, 2, t.day) || !ReadDigits(rest, 12, 2, t.hour) ||
        !ReadDigits(rest, 15, 2, t.minute) || !ReadDigits(rest, 18, 2, t.second))
        return std::nullopt;
    if (!IsRealDay(t.day, t.month, t.year) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    if (rest.size() == stampSize)
        return version;
    // " (n)" with n from 2, written without leading zeros.
    const std::string clash = rest.substr(stampSize);
    // From 4 to 8 characters leave one to five digits, which fit an int.
    if (clash.size() < 4 || clash.size() > 8 || clash.compare(0, 2, " (") != 0 ||
        clash.back() != ')' || clash[2] == '0')
        return std::nullopt;
    // "(1)" is refused because VersionFileName writes clash 1 without a suffix; each version thus
    // has a single name.
    if (!ReadDigits(clash, 2, clash.size() - 3, version.clash) || version.clash < 2)
        return std::nullopt;
    return version;
}

std::vector<ListedVersion> VersionsAmong(const std::string& diaryFileName,
                                         const std::vector<std::string>& fileNames) {
    std::vector<ListedVersion> versions;
    for (size_t i = 0; i < fileNames.size(); ++i)
        if (const std::optional<VersionName> name =
                ParseVersionFileName(diaryFileName, fileNames[i]))
            versions.push_back(ListedVersion{i, *name});
    std::sort(versions.begin(), versions.end(), [](const ListedVersion& a, const ListedVersion& b) {
        return IsNewer(a.name, b.name);
    });
    return versions;
}

int NextClash(const std::string& diaryFileName, const std::vector<std::string>& fileNames,
              const VersionTime& time) {
    // Stays 0 when no version has this time, which makes the result 1. With clashes 1 and 3
    // present the result is 4, not the free 2.
    int highest = 0;
    for (const std::string& name : fileNames) {
        const std::optional<VersionName> version = ParseVersionFileName(diaryFileName, name);
        if (version && Seconds(version->time) == Seconds(time) && version->clash > highest)
            highest = version->clash;
    }
    return highest + 1;
}

std::vector<bool> VersionsKept(const std::vector<VersionName>& versions, const VersionTime& now) {
    // Sorts places instead of the versions, so that the result can follow the caller's order.
    std::vector<size_t> order(versions.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return IsNewer(versions[a], versions[b]); });

    std::vector<bool> kept(versions.size(), false);
    // These are kept whatever their date, even one later than now.
    for (size_t i = 0; i < order.size() && i < kNewestKept; ++i)
        kept[order[i]] = true;

    // Walking newest first, the first version met in a period is its newest.
    const long long today = DayNumber(now.day, now.month, now.year);
    const long long thisWeek = WeekNumber(today);
    const long long thisMonth = MonthNumber(now);
    std::set<long long> daysSeen, weeksSeen, monthsSeen;
    for (const size_t index : order) {
        const VersionTime& t = versions[index].time;
        const long long day = DayNumber(t.day, t.month, t.year);
        const long long week = WeekNumber(day);
        const long long month = MonthNumber(t);
        // The range is tested before the insert, so a version outside it takes no period's place.
        // On 14 December, 1 December is 13 days back and counts, 30 November is 14 back and does
        // not. A day later than now gives a negative difference and is passed over.
        if (today - day >= 0 && today - day < kDaysKept && daysSeen.insert(day).second)
            kept[index] = true;
        // Each rule is asked on its own, so one version can stand for its day, its week and its
        // month at once.
        if (thisWeek - week >= 0 && thisWeek - week < kWeeksKept && weeksSeen.insert(week).second)
            kept[index] = true;
        if (thisMonth - month >= 0 && thisMonth - month < kMonthsKept &&
            monthsSeen.insert(month).second)
            kept[index] = true;
    }
    return kept;
}

std::vector<std::string> VersionFilesToDelete(const std::string& diaryFileName,
                                              const std::vector<std::string>& fileNames,
                                              const VersionTime& now) {
    std::vector<VersionName> versions;
    // Runs parallel to versions. The pointers lead into fileNames, which must stay unchanged while
    // they are used.
    std::vector<const std::string*> names;
    for (const std::string& name : fileNames) {
        if (const std::optional<VersionName> version = ParseVersionFileName(diaryFileName, name)) {
            versions.push_back(*version);
            names.push_back(&name);
        }
    }
    const std::vector<bool> kept = VersionsKept(versions, now);
    std::vector<std::string> doomed;
    for (size_t i = 0; i < versions.size(); ++i)
        if (!kept[i])
            doomed.push_back(*names[i]);
    return doomed;
}

std::string VersionTimeText(const VersionTime& time) {
    char clock[16];
    std::snprintf(clock, sizeof clock, " %02d:%02d", time.hour, time.minute);
    return LongDate(static_cast<short>(time.day), static_cast<short>(time.month),
                    static_cast<short>(time.year)) +
           clock;
}
