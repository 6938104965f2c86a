#include "cli/ToolCommands.h"

#include <algorithm>
#include <cstdio>

#include "cli/Console.h"
#include "cli/PhraseSearch.h"
#include "cli/ToolFiles.h"
#include "data/DiaryCheck.h"
#include "data/DiaryContent.h"
#include "data/DiaryData.h"
#include "data/DiaryExport.h"
#include "data/DiaryImport.h"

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

// Reads a sound diary file into the list; a damaged one is refused.
int LoadSound(const std::string& file, const CodePage& codePage, Diary& diary) {
    std::string bytes;
    if (!ReadOrSay(file, bytes))
        return kExitFile;
    const DiaryCheck check = CheckDiaryFile(bytes, codePage);
    if (!check.sound) {
        Say(file + ": damaged at " + DescribeDamage(check) +
            "; \"tmb repair\" rescues the records before it");
        return kExitContent;
    }
    diary.Take(check.records);
    return kExitOk;
}

int LoadContent(const std::string& file, const CodePage& codePage, DiaryContent& content) {
    Diary diary;
    if (const int code = LoadSound(file, codePage, diary))
        return code;
    ContentFromList(content);
    return kExitOk;
}

std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

int CheckCommand(const std::string& file, const CodePage& codePage) {
    std::string bytes;
    if (!ReadOrSay(file, bytes))
        return kExitFile;
    const DiaryCheck check = CheckDiaryFile(bytes, codePage);
    if (!check.sound) {
        WriteText(stdout, file + ": damaged at " + DescribeDamage(check) + "\n");
        return kExitFound;
    }
    Diary diary;
    diary.Take(check.records);
    const bool todo = !diary.GetEntry(kTodoKey, kTodoKey, kPseudoYear).IsEmpty();
    const bool alarm = !diary.GetEntry(kAlarmKey, kAlarmKey, kPseudoYear).IsEmpty();
    size_t entries = 0;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        ++entries;
    entries -= (todo ? 1 : 0) + (alarm ? 1 : 0);
    WriteText(stdout, file + ": sound: " + Plural(entries, "entry", "entries") + ", " +
                          (todo ? "a to-do list" : "no to-do list") + ", " +
                          (alarm ? "an alarm" : "no alarm") + "\n");
    return kExitOk;
}

int RepairCommand(const std::string& file, const std::string& out, const CodePage& codePage) {
    std::string bytes;
    if (!ReadOrSay(file, bytes))
        return kExitFile;
    const DiaryCheck check = CheckDiaryFile(bytes, codePage);
    Diary diary;
    diary.Take(check.records);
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
    DiaryContent content;
    if (const int code = LoadContent(file, codePage, content))
        return code;
    const std::string bytes = ExportDiary(content, format, DiaryTitle(file));
    if (out.empty()) {
        if (WriteStandardOutput(bytes))
            return kExitOk;
        Say("cannot write to standard output");
        return kExitFile;
    }
    std::string error;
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
    DiaryContent content;
    if (const int code = LoadContent(file, codePage, content))
        return code;
    bool found = false;
    for (const DatedText& entry : content.entries) {
        const size_t at = FindPhrase(entry.text, words);
        if (at == std::string::npos)
            continue;
        // The line that holds the match.
        const size_t begin = entry.text.find_last_of("\r\n", at);
        const size_t first = begin == std::string::npos ? 0 : begin + 1;
        const size_t last = std::min(entry.text.find_first_of("\r\n", at), entry.text.size());
        const std::string line = FormatDateKey(entry.day, entry.month, entry.year) + ": " +
                                 entry.text.substr(first, last - first) + "\n";
        WriteStandardOutput(line);
        found = true;
    }
    return found ? kExitOk : kExitFound;
}
