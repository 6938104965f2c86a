#include "cli/ToolCommands.h"

#include <algorithm>
#include <cstdio>

#include "cli/Console.h"
#include "cli/LetterCase.h"
#include "cli/ToolFiles.h"
#include "data/DiaryCheck.h"
#include "data/DiaryContent.h"
#include "data/DiaryData.h"
#include "data/DiaryExport.h"
#include "data/DiaryImport.h"
#include "data/RecoveryCopy.h"

namespace {

void Say(const std::string& message) {
    WriteText(stderr, "tmb: " + message + "\n");
}

// The file's bytes; false, after saying why, when it cannot be read.
bool ReadOrSay(const std::string& path, std::string& bytes) {
    std::string error;
    if (ReadFileBytes(path, bytes, error))
        return true;
    Say(error);
    return false;
}

// The list's owner while a command runs, holding the diary's records.
class Diary : public CDiaryData {
public:
    Diary() { ResetEntries(); }

    std::string Bytes(const CodePage& codePage) const {
        std::string bytes;
        WriteDiary(bytes, codePage);
        return bytes;
    }

    void Take(const std::vector<DiaryRecord>& records) {
        ClearEntries();
        // As the reader stores them: a later key replaces an earlier one.
        for (const DiaryRecord& record : records)
            SetEntry(record.day, record.month, record.year, record.text);
    }
};

// What the tool was handed: a diary file, or a recovery copy whose
// diary's bytes follow its header.
struct Origin {
    RecoveryRead kind = RecoveryRead::kNotACopy;
    RecoveryHeader header;
    size_t diaryStart = 0; // where the diary's bytes begin in the file
    std::string problem;   // why a copy's header is damaged
};

// "a recovery copy of "C:\My Diary.tmb" made 2026-12-13 14:05:09 UTC".
std::string DescribeCopy(const Origin& origin) {
    const std::string diary =
        origin.header.path.empty() ? "an unnamed diary" : "\"" + origin.header.path + "\"";
    return "a recovery copy of " + diary + " made " + FormatUtcFileTime(origin.header.copyTime);
}

std::string DamagedHeader(const std::string& file, const Origin& origin) {
    return file + ": a recovery copy with a damaged header: " + origin.problem;
}

// Offsets name bytes of the file the user gave, header included.
std::string DescribeDamageIn(const DiaryCheck& check, const Origin& origin) {
    if (origin.kind != RecoveryRead::kCopy)
        return DescribeDamage(check);
    return DescribeDamage(check) +
           " (counted from the copy's first byte; its diary begins at byte " +
           std::to_string(origin.diaryStart) + ")";
}

// Reads the file through the diary's reader into the list: every
// complete record before any damage, and where that damage is. A recovery
// copy is read past its header. A damaged header gives kExitContent, said
// here unless the caller takes the origin to say it.
int LoadDiary(const std::string& file, const CodePage& codePage, Diary& diary, DiaryCheck& check,
              Origin* origin = nullptr) {
    std::string bytes;
    if (!ReadOrSay(file, bytes))
        return kExitFile;
    Origin local;
    Origin& found = origin ? *origin : local;
    StringSource source(bytes);
    found.kind = ReadRecoveryHeader(source, found.header, found.problem);
    if (found.kind == RecoveryRead::kDamaged) {
        if (!origin)
            Say(DamagedHeader(file, found));
        return kExitContent;
    }
    if (found.kind == RecoveryRead::kCopy) {
        found.diaryStart = RecoveryHeaderSize(found.header);
        bytes.erase(0, found.diaryStart);
    }
    check = CheckDiaryFile(bytes, codePage);
    check.offset += found.diaryStart;
    diary.Take(check.records);
    return kExitOk;
}

// The same for a command that needs the whole diary: a damaged one is refused.
int LoadSound(const std::string& file, const CodePage& codePage, Diary& diary) {
    DiaryCheck check;
    Origin origin;
    if (const int code = LoadDiary(file, codePage, diary, check, &origin)) {
        if (code == kExitContent)
            Say(DamagedHeader(file, origin));
        return code;
    }
    if (!check.sound) {
        Say(file + ": damaged at " + DescribeDamageIn(check, origin) +
            "; \"tmb repair\" rescues the records before it");
        return kExitContent;
    }
    return kExitOk;
}

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

int CheckCommand(const std::string& file, const CodePage& codePage) {
    Diary diary;
    DiaryCheck check;
    Origin origin;
    if (const int code = LoadDiary(file, codePage, diary, check, &origin)) {
        if (code != kExitContent)
            return code;
        WriteText(stdout, DamagedHeader(file, origin) + "\n");
        return kExitFound;
    }
    const std::string named =
        origin.kind == RecoveryRead::kCopy ? file + ": " + DescribeCopy(origin) : file;
    if (!check.sound) {
        WriteText(stdout, named + ": damaged at " + DescribeDamageIn(check, origin) + "\n");
        return kExitFound;
    }
    size_t entries = 0;
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext)
        ++entries;
    const bool todo = !diary.GetTodo().IsEmpty();
    const bool alarm = !diary.GetAlarmRecord().IsEmpty();
    WriteText(stdout, named + ": sound: " + Plural(entries, "entry", "entries") + ", " +
                          (todo ? "a to-do list" : "no to-do list") + ", " +
                          (alarm ? "an alarm" : "no alarm") + "\n");
    return kExitOk;
}

int RepairCommand(const std::string& file, const std::string& out, const CodePage& codePage) {
    Diary diary;
    DiaryCheck check;
    if (const int code = LoadDiary(file, codePage, diary, check))
        return code;
    std::string error;
    if (!WriteNewFile(out, diary.Bytes(codePage), error)) {
        Say(error);
        return kExitFile;
    }
    const std::string kept = Plural(check.records.size(), "record", "records");
    if (check.sound)
        Say(file + " is sound: all " + kept + " kept in " + out);
    else
        Say("kept the " + kept + " before the damage in " + out + "; the rest of " + file +
            " is lost (" + DescribeDamage(check) + ")");
    return kExitOk;
}

int ExportCommand(const std::string& file, const std::string& formatName, const std::string& out,
                  const CodePage& codePage) {
    ExportFormat format;
    if (!ParseExportFormat(formatName, format)) {
        Say("unknown format \"" + formatName + "\": use html, md, txt or json");
        return kExitUsage;
    }
    std::string error;
    if (!out.empty() && !MayWriteOver(file, out, error)) {
        Say(error);
        return kExitFile;
    }
    Diary diary;
    if (const int code = LoadSound(file, codePage, diary))
        return code;
    DiaryContent content;
    ContentFromList(diary, content);
    const std::string bytes = ExportDiary(content, format, DiaryTitle(file));
    if (out.empty()) {
        if (WriteStandardOutput(bytes))
            return kExitOk;
        Say("cannot write to standard output");
        return kExitFile;
    }
    if (!ReplaceFileBytes(out, bytes, error)) {
        Say(error);
        return kExitFile;
    }
    return kExitOk;
}

int ImportCommand(const std::string& json, const std::string& out, const CodePage& codePage) {
    std::string bytes;
    if (!ReadOrSay(json, bytes))
        return kExitFile;
    std::string error;
    DiaryContent content;
    if (!ParseDiaryJson(bytes, content, error)) {
        Say(json + ": " + error);
        return kExitContent;
    }
    Diary diary;
    if (!ContentToList(content, diary, error)) {
        Say(json + ": " + error);
        return kExitContent;
    }
    if (!WriteNewFile(out, diary.Bytes(codePage), error)) {
        Say(error);
        return kExitFile;
    }
    Say("wrote " + Plural(content.entries.size(), "entry", "entries") + " to " + out);
    return kExitOk;
}

int SearchCommand(const std::string& file, const std::string& words, const CodePage& codePage) {
    Diary diary;
    if (const int code = LoadSound(file, codePage, diary))
        return code;
    bool found = false;
    for (const FoundEntry& entry : SearchDiary(diary, words, ToolCaseFold())) {
        if (entry.IsTodo())
            continue;
        // The whole line that holds the match, as the diary stores it.
        const CString stored = diary.GetEntry(entry.day, entry.month, entry.year);
        const std::string& text = stored.Str();
        const size_t at = entry.match.begin;
        const size_t begin = text.find_last_of("\r\n", at);
        const size_t first = begin == std::string::npos ? 0 : begin + 1;
        const size_t last = std::min(text.find_first_of("\r\n", at), text.size());
        WriteStandardOutput(FormatDateKey(entry.day, entry.month, entry.year) + ": " +
                            text.substr(first, last - first) + "\n");
        found = true;
    }
    return found ? kExitOk : kExitFound;
}
