/*
 * Reads a diary and the versions kept in a folder beside it, then either prints one summary line
 * per version or follows one day's text back through them. VersionsCommand checks the day and the
 * diary file first, gathers the versions and hands them to ListVersions or DayHistory. Both read
 * their files through ReadOne, which turns bytes into records or into a reason why there are none.
 * One Keys object serves all reads of a run, so the user is asked at most once and a key already
 * opened is tried on later files.
 */
#include "cli/ToolVersions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "cli/Console.h"
#include "cli/Password.h"
#include "cli/ToolCommands.h"
#include "cli/ToolFiles.h"
#include "cli/ToolProtected.h"
#include "data/copies/VersionNames.h"
#include "data/diary/DiaryCheck.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"

namespace {

namespace fs = std::filesystem;

// Goes to stderr, so that a redirected listing holds no messages.
void Say(const std::string& message) {
    WriteText(stderr, "tmb: " + message + "\n");
}

struct Version {
    std::string path;
    VersionName name;
};

// Gives for example "2024-03-09 14:05:00", 19 characters, well within the buffer.
std::string TimeText(const VersionTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// Zero takes the plural: "0 entries", "1 entry", "2 entries".
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The versions kept beside the diary file, newest first.
std::vector<Version> VersionsOf(const std::string& file) {
    // Paths travel as UTF-8 strings, so u8path and u8string convert at each crossing, whatever the
    // system's narrow encoding.
    const fs::path diary = fs::u8path(file);
    const std::string diaryName = diary.filename().u8string();
    const fs::path folder = diary.parent_path() / fs::u8path(VersionsFolderName(diaryName));
    // Filled in step: the same index finds a file's name and its path.
    std::vector<std::string> names, paths;
    // With an error code the iterator does not throw. A missing folder sets it and the loop never
    // runs, which leaves a diary without versions.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        names.push_back(it->path().filename().u8string());
        paths.push_back(it->path().u8string());
    }
    std::vector<Version> versions;
    // VersionsAmong sees the names alone; its index leads back to the path.
    for (const ListedVersion& listed : VersionsAmong(diaryName, names))
        versions.push_back(Version{paths[listed.index], listed.name});
    return versions;
}

// What one file (the diary or a version) holds.
struct Read {
    bool isProtected = false;
    // The size as stored, still encrypted if protected; 0 when the file could not be read.
    size_t size = 0;
    // Why its entries are not known; empty when records holds them all.
    std::string unknown;
    std::vector<DiaryRecord> records;
};

// Opens protected files with the one password given, each diary key once.
class Keys {
public:
    explicit Keys(const KeyFiles& keyFiles) : m_keyFiles(keyFiles) {}

    // The key that opens the header at the start of bytes; null, with why
    // in unknown, when there is none.
    const protect::DiaryKey* For(const std::string& file, const std::string& bytes,
                                 std::string& unknown) {
        // A key from an earlier file may fit this header too; then nothing is asked and no further
        // key is made.
        for (const std::unique_ptr<protect::DiaryKey>& key : m_keys)
            if (key->Opens(bytes))
                return key.get();
        // Comes before the question, so that nobody types a password for a header that cannot be
        // opened anyway.
        if (!CheckProtectedHeader(bytes).sound) {
            unknown = "damaged header";
            return nullptr;
        }
        // A recovery key, once named, replaces the password altogether; the password is not tried
        // after it.
        if (!m_keyFiles.recoveryKey.empty())
            return ForRecoveryKey(bytes, unknown);
        // Set before asking, so that a failed attempt is neither repeated nor reported again for
        // each further file. The outcome stays in m_got, which later calls read.
        if (!m_asked) {
            m_asked = true;
            std::string error;
            // The prompt names the first file that needs a key, but the answer is used for all of
            // them.
            m_got =
                GetPassword(m_keyFiles.password, "Password for " + file + ": ", m_password, error);
            if (m_got == PasswordGot::kFailed)
                Say(error);
        }
        if (m_got != PasswordGot::kGot) {
            unknown = "no password given";
            return nullptr;
        }
        std::unique_ptr<protect::DiaryKey> key;
        switch (protect::DiaryKey::Open(bytes, View(m_password), key)) {
        case protect::OpenResult::Opened:
            m_keys.push_back(std::move(key));
            return m_keys.back().get();
        // Gives up this file only; the same password is still tried on the next one.
        case protect::OpenResult::WrongPassword:
            unknown = "another password";
            return nullptr;
        default:
            unknown = "damaged header";
            return nullptr;
        }
    }

    // True when the password, or the recovery key in its place, could not be obtained. A password
    // that was obtained but does not fit leaves this false.
    bool PasswordFailed() const { return m_got == PasswordGot::kFailed; }

private:
    // The same course as For takes with a password. It shares m_asked and m_got with it, which
    // works because m_keyFiles sends every call of a run down the same one of the two paths.
    const protect::DiaryKey* ForRecoveryKey(const std::string& bytes, std::string& unknown) {
        if (!m_asked) {
            m_asked = true;
            std::string error;
            m_got = GetRecoveryKey(m_keyFiles.recoveryKey, m_recovery, error)
                        ? PasswordGot::kGot
                        : PasswordGot::kFailed;
            if (m_got == PasswordGot::kFailed)
                Say(error);
        }
        if (m_got != PasswordGot::kGot) {
            unknown = "no recovery key given";
            return nullptr;
        }
        std::unique_ptr<protect::DiaryKey> key;
        switch (protect::DiaryKey::OpenWithRecoveryKey(bytes, m_recovery, key)) {
        case protect::OpenResult::Opened:
            m_keys.push_back(std::move(key));
            return m_keys.back().get();
        case protect::OpenResult::WrongPassword:
            unknown = "another recovery key";
            return nullptr;
        default:
            unknown = "damaged header";
            return nullptr;
        }
    }

    // Held by reference, so the caller's KeyFiles must outlive this object.
    const KeyFiles& m_keyFiles;
    SecureBuffer m_recovery;
    bool m_asked = false;
    PasswordGot m_got = PasswordGot::kNone;
    Secret m_password;
    // Held through unique_ptr so that the pointers For hands out stay good when the vector grows.
    // They last as long as this object.
    std::vector<std::unique_ptr<protect::DiaryKey>> m_keys;
};

// Fills read step by step: size and protection as soon as the bytes are in, the records last. On
// false, unknown holds the reason, and what was learned before the failure stays for the listing
// to show.
bool ReadOne(const std::string& path, Keys& keys, const CodePage& codePage, Read& read) {
    std::string bytes, error;
    if (!ReadFileBytes(path, bytes, error)) {
        read.unknown = "cannot be read";
        return false;
    }
    read.size = bytes.size();
    read.isProtected = protect::IsProtected(bytes);
    std::string plain;
    if (read.isProtected) {
        const protect::DiaryKey* key = keys.For(path, bytes, read.unknown);
        if (!key)
            return false;
        DecryptedDiary decrypted = DecryptDiary(bytes, *key, 0);
        // Any damage drops the whole file, so that no count or day's text is taken from a part of
        // it.
        if (!decrypted.damage.empty()) {
            read.unknown = "damaged";
            return false;
        }
        plain = std::move(decrypted.plain);
    } else {
        // Moves the content out of bytes, which is why size and protection are taken above.
        plain = std::move(bytes);
    }
    DiaryCheck check = CheckDiaryFile(plain, codePage);
    if (!check.sound) {
        read.unknown = "damaged";
        return false;
    }
    read.records = std::move(check.records);
    return true;
}

// Leaves out the records whose key is not a date, though they are in records as well.
size_t EntryCount(const std::vector<DiaryRecord>& records) {
    return static_cast<size_t>(
        std::count_if(records.begin(), records.end(), [](const DiaryRecord& r) {
            return CDiaryData::IsDatedKey(r.day, r.month, r.year);
        }));
}

// The day's text; nothing when the day has no entry. A later record of the
// same key replaces an earlier one, as the reader stores them.
std::optional<std::string> DayText(const std::vector<DiaryRecord>& records, int day, int month,
                                   int year) {
    // An entry with empty text gives an empty string, which is not the same as no value.
    std::optional<std::string> text;
    for (const DiaryRecord& r : records)
        if (r.day == day && r.month == month && r.year == year)
            text = r.text.Str();
    return text;
}

// Checks the form only, not whether the calendar has the day. The length comes first, so that
// positions 4 and 7 exist: "2024-03-09" has its dashes there and its numbers at 0, 5 and 8.
bool ParseDay(const std::string& text, int& day, int& month, int& year) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && ReadDigits(text, 0, 4, year) &&
           ReadDigits(text, 5, 2, month) && ReadDigits(text, 8, 2, day);
}

int ListVersions(const std::string& file, const std::vector<Version>& versions, Keys& keys,
                 const CodePage& codePage) {
    // Having no versions is an answer, not a failure, hence the exit code for success.
    if (versions.empty()) {
        WriteStandardOutput("no earlier versions of " + file + " are kept\n");
        return kExitOk;
    }
    for (const Version& version : versions) {
        Read read;
        // The result can be ignored because read.unknown tells the same. A readable version gives
        // a line such as "2024-03-09 14:05:00  5120 bytes  12 entries  protected".
        ReadOne(version.path, keys, codePage, read);
        std::string line =
            TimeText(version.name.time) + "  " + Plural(read.size, "byte", "bytes") + "  ";
        line += read.unknown.empty() ? Plural(EntryCount(read.records), "entry", "entries")
                                     : "entries unknown (" + read.unknown + ")";
        line += read.isProtected ? "  protected" : "  not protected";
        WriteStandardOutput(line + "\n");
    }
    // Only a password or recovery key that could not be obtained changes the exit code; a damaged
    // version is told in its own line.
    return keys.PasswordFailed() ? kExitFile : kExitOk;
}

// With the texts A, A, B, B and no entry, newest first, it prints the first A, the first B and
// then "(no entry that day)". Each text thus stands under the newest file of its run.
int DayHistory(const std::string& file, const std::vector<Version>& versions, int day, int month,
               int year, Keys& keys, const CodePage& codePage) {
    // The diary file first, then each version: a text is shown when it
    // differs from the newer one shown before it.
    std::vector<std::pair<std::string, std::string>> sources;
    sources.emplace_back(file + " (the diary file)", file);
    for (const Version& version : versions)
        sources.emplace_back(TimeText(version.name.time), version.path);
    // The outer optional tells whether anything has been shown yet, the inner one whether that
    // file had an entry. With a single one, a diary file without the entry would look like nothing
    // shown and be passed over.
    std::optional<std::optional<std::string>> newer;
    for (const auto& [label, path] : sources) {
        Read read;
        // A file that cannot be read leaves newer alone, so the next one is compared with the last
        // text that was shown.
        if (!ReadOne(path, keys, codePage, read)) {
            WriteStandardOutput("== " + label + ": " + read.unknown + "\n");
            continue;
        }
        const std::optional<std::string> text = DayText(read.records, day, month, year);
        if (newer && *newer == text)
            continue;
        newer = text;
        WriteStandardOutput("== " + label + "\n" + (text ? *text : "(no entry that day)") + "\n");
    }
    return keys.PasswordFailed() ? kExitFile : kExitOk;
}

} // namespace

int VersionsCommand(const std::string& file, const std::string& day, const KeyFiles& keyFiles,
                    const CodePage& codePage) {
    int d = 0, m = 0, y = 0;
    // Checked before any file is read or password asked for, so that a mistyped day costs nothing.
    if (!day.empty() && !ParseDay(day, d, m, y)) {
        Say("--day " + day + ": give the day as YYYY-MM-DD");
        return kExitUsage;
    }
    // The versions are the diary's: one that cannot be opened is told as
    // every command tells it, not taken for a diary without versions.
    std::string bytes, error;
    if (!ReadFileBytes(file, bytes, error)) {
        Say(error);
        return kExitFile;
    }
    const std::vector<Version> versions = VersionsOf(file);
    Keys keys(keyFiles);
    if (day.empty())
        return ListVersions(file, versions, keys, codePage);
    return DayHistory(file, versions, d, m, y, keys, codePage);
}
