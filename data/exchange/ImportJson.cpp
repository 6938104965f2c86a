#include "data/exchange/ImportJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/DiaryImport.h"

namespace {

using Json = nlohmann::json;

// Deeper than any diary export nests; far below what the stack would bear.
constexpr size_t kMaxDepth = 256;

// A first pass over the bytes that keeps nothing: where the JSON breaks,
// keys given twice in one object (the parser would keep the last and lose the
// others) and nesting past kMaxDepth.
class Checker {
public:
    std::string error;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) {
        m_keys.emplace_back();
        return Deeper();
    }
    bool key(std::string& key) {
        if (m_keys.back().insert(key).second)
            return true;
        error = "the key \"" + key + "\" comes twice in one object";
        return false;
    }
    bool end_object() {
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_keys.emplace_back();
        return Deeper();
    }
    bool end_array() {
        m_keys.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        error = "not valid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    bool Deeper() {
        if (m_keys.size() <= kMaxDepth)
            return true;
        error = "lists or objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    std::vector<std::set<std::string>> m_keys;
};

bool ParseChecked(const std::string& bytes, Json& root, std::string& error) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                              (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        error = "UTF-16 text: save it as UTF-8 first";
        return false;
    }
    Checker checker;
    if (!Json::sax_parse(bytes, &checker)) {
        error = checker.error.empty() ? "not valid JSON" : checker.error;
        return false;
    }
    root = Json::parse(bytes, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    return true;
}

// "2026-12-14T13:30:00Z", with or without a fraction of a second: seconds
// since 1970 in UTC; false for anything else and for times no clock shows.
bool ParseUtcTime(const std::string& text, int64_t& utc) {
    int year, month, day, hour, minute, second;
    if (!ReadDigits(text, 0, 4, year) || text[4] != '-' || !ReadDigits(text, 5, 2, month) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != 'T' ||
        !ReadDigits(text, 11, 2, hour) || text[13] != ':' || !ReadDigits(text, 14, 2, minute) ||
        text[16] != ':' || !ReadDigits(text, 17, 2, second))
        return false;
    size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
    }
    if (at + 1 != text.size() || text[at] != 'Z')
        return false;
    // A leap second, 23:59:60, ends its day; counted as the second before,
    // so that the entry stays in that day.
    const bool leap = hour == 23 && minute == 59 && second == 60;
    if (!IsRealDay(day, month, year) || hour > 23 || minute > 59 || (second > 59 && !leap))
        return false;
    utc = DayNumber(day, month, year) * 86400 + hour * 3600 + minute * 60 + (leap ? 59 : second);
    return true;
}

const Json* Field(const Json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

bool IsDayOne(const Json& root) {
    const Json* entries = Field(root, "entries");
    if (!entries || !entries->is_array() || Field(root, "format"))
        return false;
    if (entries->empty())
        return Field(root, "metadata") != nullptr;
    return (*entries)[0].is_object() && Field((*entries)[0], "creationDate");
}

bool IsMiniDiary(const Json& root) {
    const Json* entries = Field(root, "entries");
    return entries && entries->is_object() && !Field(root, "format");
}

bool ReadMiniDiary(const Json& root, ImportedDays& days, std::string& error) {
    DayCollector collector;
    for (const auto& [date, item] : Field(root, "entries")->items()) {
        const std::string where = "the entry \"" + date + "\"";
        short day = 0, month = 0, year = 0;
        if (date.size() != 10 || !ParseDateKey(date, day, month, year)) {
            error = where + ": no date of the form YYYY-MM-DD";
            return false;
        }
        const Json* title = item.is_object() ? Field(item, "title") : nullptr;
        const Json* text = item.is_object() ? Field(item, "text") : nullptr;
        if (!text || !text->is_string() || (title && !title->is_string())) {
            error = where + ": expected \"text\" and \"title\" as texts";
            return false;
        }
        std::string whole = title ? title->get<std::string>() : std::string();
        const std::string body = text->get<std::string>();
        if (!DiaryLines(whole).empty())
            whole += "\n" + body;
        else
            whole = body;
        collector.Add(day, month, year, whole, date, days.notes);
    }
    collector.MoveTo(days.content.entries);
    return true;
}

std::string TimeLine(int64_t local) {
    const int64_t minutes = ((local % 86400) + 86400) % 86400 / 60;
    char line[32];
    std::snprintf(line, sizeof line, "----- %02d:%02d -----", static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return line;
}

// The entries of a parsed Day One export into into; false when one breaks
// the form.
bool AddDayOne(const Json& root, const std::string& file, TimeZones& zones, DayOneEntries& into,
               std::vector<std::string>& notes, std::string& error) {
    const Json& entries = *Field(root, "entries");
    std::set<std::string> unknownZones;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Json& item = entries[i];
        const std::string where =
            (file.empty() ? "" : file + ", ") + "entry " + std::to_string(i + 1);
        const Json* created = item.is_object() ? Field(item, "creationDate") : nullptr;
        const Json* zone = item.is_object() ? Field(item, "timeZone") : nullptr;
        const Json* text = item.is_object() ? Field(item, "text") : nullptr;
        if (!created || !created->is_string() || (zone && !zone->is_string()) ||
            (text && !text->is_string())) {
            error = where + ": expected \"creationDate\", \"timeZone\" and \"text\" as texts";
            return false;
        }
        const std::string& createdText = created->get_ref<const std::string&>();
        int64_t utc = 0;
        if (!ParseUtcTime(createdText, utc)) {
            notes.push_back(where + " (" + createdText + "): no such time in UTC");
            continue;
        }
        if (!text) {
            notes.push_back(where + " (" + createdText + "): no text, left out");
            continue;
        }
        int offset = 0;
        if (zone && !zones.Offset(zone->get_ref<const std::string&>(), utc, offset)) {
            offset = 0;
            unknownZones.insert(zone->get<std::string>());
        }
        // A zone's offset is within a day; anything else is no zone.
        if (offset <= -86400 || offset >= 86400) {
            notes.push_back(where + " (" + createdText + "): an impossible time zone offset");
            continue;
        }
        const int64_t local = utc + offset;
        int year, month, day;
        DayOfNumber(local >= 0 ? local / 86400 : (local - 86399) / 86400, day, month, year);
        if (!IsRealDay(day, month, year)) {
            notes.push_back(where + " (" + createdText + "): no such day in the calendar");
            continue;
        }
        into.days[std::make_tuple(year, month, day)].push_back(
            {local, into.count++, text->get<std::string>()});
    }
    for (const std::string& zone : unknownZones)
        notes.push_back((file.empty() ? "" : file + ": ") + "the time zone \"" + zone +
                        "\" is not known here: its entries are dated in UTC");
    return true;
}

} // namespace

bool LooksLikeJson(const std::string& bytes) {
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    return at < bytes.size() && (bytes[at] == '{' || bytes[at] == '[');
}

bool DayOneEntries::Add(const std::string& bytes, const std::string& file, TimeZones& zones,
                        std::vector<std::string>& notes, std::string& error) {
    Json root;
    if (!ParseChecked(bytes, root, error))
        return false;
    if (!root.is_object() || !IsDayOne(root)) {
        error = "not a Day One export";
        return false;
    }
    return AddDayOne(root, file, zones, *this, notes, error);
}

void DayOneEntries::MoveTo(DiaryContent& content) {
    for (auto& [key, parts] : days) {
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Timed& a, const Timed& b) { return a.local < b.local; });
        std::string text;
        for (const Timed& part : parts) {
            const std::string lines = DiaryLines(part.text);
            if (parts.size() > 1) {
                if (!text.empty())
                    text += "\r\n\r\n";
                text += TimeLine(part.local) + "\r\n";
            }
            text += lines;
        }
        if (DiaryLines(text).empty())
            continue;
        DatedText entry;
        entry.year = static_cast<short>(std::get<0>(key));
        entry.month = static_cast<short>(std::get<1>(key));
        entry.day = static_cast<short>(std::get<2>(key));
        entry.text = std::move(text);
        content.entries.push_back(std::move(entry));
    }
    days.clear();
}

bool ReadImportJson(const std::string& bytes, TimeZones& zones, ImportedDays& days,
                    std::string& error) {
    days = ImportedDays();
    Json root;
    if (!ParseChecked(bytes, root, error))
        return false;
    if (root.is_object() && IsDayOne(root)) {
        days.format = "Day One";
        DayOneEntries entries;
        if (!AddDayOne(root, std::string(), zones, entries, days.notes, error))
            return false;
        entries.MoveTo(days.content);
        return true;
    }
    if (root.is_object() && IsMiniDiary(root)) {
        days.format = "Mini Diary";
        return ReadMiniDiary(root, days, error);
    }
    // The own export and jrnl's, as the own import has always read them.
    const auto format = root.is_object() ? root.find("format") : root.end();
    days.format = root.is_object() && format != root.end() ? "Tamsel Diary JSON" : "jrnl";
    if (!ParseDiaryJson(bytes, days.content, error))
        return false;
    // The lossless export is taken whole or not at all, as the own import
    // always took it: a day it cannot hold means a damaged file.
    // The check touches no list: the diary being imported into stays as it
    // is until the user agrees.
    return CheckContent(days.content, error);
}
