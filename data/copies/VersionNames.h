// The names of a diary's kept versions and the rule that prunes them. A
// version of "My Diary.tmb" lives in the folder "My Diary Versions" as
// "My Diary 2026-12-14 10-42-05.tmb", after the replaced file's last write in
// local time; a second version of the same second is "... 10-42-05 (2).tmb".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A local date and time to the second.
struct VersionTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Where a version stands among its folder's: its time, then its clash
// number (1 for the name without " (n)").
struct VersionName {
    VersionTime time;
    int clash = 1;
};

// Newer first: a later time, or the same time and a higher clash number.
bool IsNewer(const VersionName& a, const VersionName& b);

// "My Diary Versions" for the diary file "My Diary.tmb" (a name, no folder).
std::string VersionsFolderName(const std::string& diaryFileName);

// The version's file name for the diary file's name.
std::string VersionFileName(const std::string& diaryFileName, const VersionName& version);

// The version a file name in the folder stands for; nothing when the name
// does not follow the pattern exactly (another diary's, a foreign file, a
// date or time that no clock shows).
std::optional<VersionName> ParseVersionFileName(const std::string& diaryFileName,
                                                const std::string& fileName);

// A version among the file names of a versions folder: the place of its
// name there, and what the name stands for.
struct ListedVersion {
    size_t index = 0;
    VersionName name;
};

// The diary file's versions among the file names of its versions folder,
// newest first; the names that are no version of it are left out.
std::vector<ListedVersion> VersionsAmong(const std::string& diaryFileName,
                                         const std::vector<std::string>& fileNames);

// The clash number for a new version of the time among the file names in
// the folder: one above the highest that time has, so that the newest
// version of a second is always the one with the highest number, whatever
// pruning has freed below it; 1 when the time has none.
int NextClash(const std::string& diaryFileName, const std::vector<std::string>& fileNames,
              const VersionTime& time);

// The most versions the rule keeps: 20 newest, and the newest of each of the
// last 14 days, 8 weeks (Monday to Sunday) and 24 months.
constexpr size_t kNewestKept = 20;
constexpr int kDaysKept = 14;
constexpr int kWeeksKept = 8;
constexpr int kMonthsKept = 24;

// For each version (in any order), whether the rule keeps it at now.
std::vector<bool> VersionsKept(const std::vector<VersionName>& versions, const VersionTime& now);

// Of the file names in a diary's versions folder, those of versions the
// rule no longer keeps at now. A name that is not a version of this diary
// is never among them.
std::vector<std::string> VersionFilesToDelete(const std::string& diaryFileName,
                                              const std::vector<std::string>& fileNames,
                                              const VersionTime& now);

// "Monday 14 December 2026 10:42", as the versions are listed and offered.
std::string VersionTimeText(const VersionTime& time);
