#include "data/exchange/ImportJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>

#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"
#include "data/exchange/DiaryImport.h"
#include "data/exchange/ImportFiles.h"

namespace {

using Json = nlohmann::json;

// Deeper than any diary export nests; far below what the stack would bear.
constexpr size_t kMaxDepth = 256;

// Roughly what nlohmann's tree takes on a 64-bit system, the allocator's
// own bytes included: a value in its list or object (16 bytes, and a list's
// room to grow), an object's member (the map's node with its key), an
// object's map, a list's vector, a text's string.
constexpr uint64_t kValueBytes = 32;
constexpr uint64_t kMemberBytes = 96;
constexpr uint64_t kObjectBytes = 64;
constexpr uint64_t kListBytes = 40;
constexpr uint64_t kTextBytes = 48;

// A text's characters past what the string holds in itself.
uint64_t TextBytes(size_t length) {
    return length > 15 ? length + 17 : 0;
}

std::string TooBigText() {
    return "too big to read: its values would take more than " + MegabytesText(kMaxImportTree) +
           " of memory";
}

// What the first pass learns of the document, so that its format is told
// without building it.
struct Shape {
    bool object = false;   // the root is an object
    bool format = false;   // ... with "format"
    bool metadata = false; // ... with "metadata"
    enum class Entries { kNone, kList, kObject, kOther } entries = Entries::kNone;
    bool firstEntry = false;      // the list of entries holds one
    bool firstEntryDated = false; // ... an object with "creationDate"
    uint64_t tree = 0;            // what the parsed tree would take
};

// A first pass over the bytes that keeps nothing but the keys of the
// objects open: where the JSON breaks, keys given twice in one object (the
// parser would keep the last and lose the others), nesting past kMaxDepth,
// and the document's shape.
class Checker {
public:
    std::string error;
    Shape shape;

    bool null() { return Value(kValueBytes); }
    bool boolean(bool) { return Value(kValueBytes); }
    bool number_integer(Json::number_integer_t) { return Value(kValueBytes); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(kValueBytes); }
    bool number_float(Json::number_float_t, const std::string&) { return Value(kValueBytes); }
    bool string(std::string& text) {
        return Value(kValueBytes + kTextBytes + TextBytes(text.size()));
    }
    bool binary(Json::binary_t&) { return Value(kValueBytes); }
    bool start_object(std::size_t) { return Open(true); }
    bool key(std::string& key) {
        const size_t level = m_frames.size();
        if (level == 1) {
            shape.format = shape.format || key == "format";
            shape.metadata = shape.metadata || key == "metadata";
            m_rootKey = key;
        } else if (level == 3 && m_frames.back().firstEntry && key == "creationDate") {
            shape.firstEntryDated = true;
        }
        Frame& frame = m_frames.back();
        // The sets of keys count too: a million keys in one object would
        // fill the memory here before any tree is built.
        const uint64_t bytes = kMemberBytes + TextBytes(key.size());
        shape.tree += bytes;
        frame.keyBytes += bytes;
        m_keyBytes += bytes;
        if (m_keyBytes > kMaxImportTree) {
            error = TooBigText();
            return false;
        }
        if (frame.keys.insert(key).second)
            return true;
        error = "the key \"" + key + "\" comes twice in one object";
        return false;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        error = "not valid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    struct Frame {
        std::set<std::string> keys;
        uint64_t keyBytes = 0;
        bool entries = false;    // the root's list of entries
        bool firstEntry = false; // the first object in it
    };

    // Where a value sits tells what it is: the root, the root's entries, or
    // the first of them.
    void Place(bool object, bool list) {
        const size_t level = m_frames.size();
        if (level == 0) {
            shape.object = object;
        } else if (level == 1 && shape.object && m_rootKey == "entries") {
            shape.entries = object ? Shape::Entries::kObject
                            : list ? Shape::Entries::kList
                                   : Shape::Entries::kOther;
        } else if (level == 2 && m_frames[1].entries && !shape.firstEntry) {
            shape.firstEntry = true;
            m_first = object;
        }
    }
    bool Value(uint64_t bytes) {
        Place(false, false);
        shape.tree += bytes;
        return true;
    }
    bool Open(bool object) {
        Place(object, !object);
        const size_t level = m_frames.size();
        const bool entries = level == 1 && shape.entries == Shape::Entries::kList && !object &&
                             m_rootKey == "entries";
        const bool first = level == 2 && m_first && m_frames[1].entries;
        m_first = false;
        m_frames.emplace_back();
        m_frames.back().entries = entries;
        m_frames.back().firstEntry = first;
        shape.tree += kValueBytes + (object ? kObjectBytes : kListBytes);
        if (m_frames.size() <= kMaxDepth)
            return true;
        error = "lists or objects nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    bool Close() {
        m_keyBytes -= m_frames.back().keyBytes;
        m_frames.pop_back();
        return true;
    }

    std::vector<Frame> m_frames;
    std::string m_rootKey;   // the root's key whose value comes next
    bool m_first = false;    // the object being opened is the first entry
    uint64_t m_keyBytes = 0; // the open objects' sets of keys
};

bool CheckJson(const std::string& bytes, Shape& shape, std::string& error) {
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
    shape = checker.shape;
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

bool IsDayOne(const Shape& shape) {
    if (!shape.object || shape.format || shape.entries != Shape::Entries::kList)
        return false;
    return shape.firstEntry ? shape.firstEntryDated : shape.metadata;
}

bool IsMiniDiary(const Shape& shape) {
    return shape.object && shape.entries == Shape::Entries::kObject && !shape.format;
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

// The second pass over a Day One export, which builds no tree: each
// entry's three fields as they come, the entry taken at its end, so that
// memory holds the entries' texts and no more.
class DayOneReader {
public:
    DayOneReader(const std::string& file, TimeZones& zones, DayOneEntries& into,
                 std::vector<std::string>& notes)
        : m_file(file), m_zones(zones), m_into(into), m_notes(notes) {}

    std::string error;
    std::set<std::string> unknownZones;

    bool null() { return Value(nullptr); }
    bool boolean(bool) { return Value(nullptr); }
    bool number_integer(Json::number_integer_t) { return Value(nullptr); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(nullptr); }
    bool number_float(Json::number_float_t, const std::string&) { return Value(nullptr); }
    bool string(std::string& text) { return Value(&text); }
    bool binary(Json::binary_t&) { return Value(nullptr); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool key(std::string& key) {
        if (m_level == 1)
            m_rootKey = key;
        else if (m_level == 3 && m_inEntry)
            m_field = key == "creationDate" ? kCreated
                      : key == "timeZone"   ? kZone
                      : key == "text"       ? kText
                                            : kOther;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        error = "not valid JSON at byte " + std::to_string(position);
        return false;
    }

private:
    enum Field { kCreated, kZone, kText, kOther };
    struct Given {
        bool given = false; // the key came
        bool text = false;  // and its value is a text
        std::string value;
    };

    // A value at the level of the entries is an entry, and must be an object.
    bool NoObject() {
        error = Where() + ": expected \"creationDate\", \"timeZone\" and \"text\" as texts";
        return false;
    }
    bool Value(const std::string* text) {
        if (m_level == 2 && m_inEntries) {
            ++m_index;
            return NoObject();
        }
        if (m_level == 3 && m_inEntry && m_field != kOther) {
            Given& field = m_fields[m_field];
            field.given = true;
            field.text = text != nullptr;
            if (text)
                field.value = *text;
        }
        return true;
    }
    bool Open(bool object) {
        const int level = m_level++;
        if (level == 1 && m_rootKey == "entries") {
            m_inEntries = true;
        } else if (level == 2 && m_inEntries) {
            ++m_index;
            if (!object)
                return NoObject();
            m_inEntry = true;
            m_field = kOther;
            for (Given& field : m_fields)
                field = Given();
        } else if (level == 3 && m_inEntry && m_field != kOther) {
            m_fields[m_field].given = true;
            m_fields[m_field].text = false;
        }
        return true;
    }
    bool Close() {
        const int level = --m_level;
        if (level == 2 && m_inEntry) {
            m_inEntry = false;
            return TakeEntry();
        }
        if (level == 1)
            m_inEntries = false;
        return true;
    }

    std::string Where() const {
        return (m_file.empty() ? "" : m_file + ", ") + "entry " + std::to_string(m_index);
    }

    bool TakeEntry() {
        const Given& created = m_fields[kCreated];
        const Given& zone = m_fields[kZone];
        Given& text = m_fields[kText];
        if (!created.given || !created.text || (zone.given && !zone.text) ||
            (text.given && !text.text))
            return NoObject();
        const std::string where = Where() + " (" + created.value + ")";
        int64_t utc = 0;
        if (!ParseUtcTime(created.value, utc)) {
            m_notes.push_back(where + ": no such time in UTC");
            return true;
        }
        if (!text.given) {
            m_notes.push_back(where + ": no text, left out");
            return true;
        }
        int offset = 0;
        if (zone.given && !m_zones.Offset(zone.value, utc, offset)) {
            offset = 0;
            unknownZones.insert(zone.value);
        }
        // A zone's offset is within a day; anything else is no zone.
        if (offset <= -86400 || offset >= 86400) {
            m_notes.push_back(where + ": an impossible time zone offset");
            return true;
        }
        const int64_t local = utc + offset;
        int year, month, day;
        DayOfNumber(local >= 0 ? local / 86400 : (local - 86399) / 86400, day, month, year);
        if (!IsRealDay(day, month, year)) {
            m_notes.push_back(where + ": no such day in the calendar");
            return true;
        }
        m_into.AddEntry(year, month, day, local, text.value);
        return true;
    }

    const std::string& m_file;
    TimeZones& m_zones;
    DayOneEntries& m_into;
    std::vector<std::string>& m_notes;
    int m_level = 0;          // the lists and objects open
    std::string m_rootKey;    // the root's key whose value comes next
    bool m_inEntries = false; // in the root's "entries"
    bool m_inEntry = false;   // in one of them
    size_t m_index = 0;       // its number, from 1
    Field m_field = kOther;   // the entry's key whose value comes next
    Given m_fields[3];
};

// The entries of a checked Day One export into into; false when one breaks
// the form.
bool ReadDayOne(const std::string& bytes, const std::string& file, TimeZones& zones,
                DayOneEntries& into, std::vector<std::string>& notes, std::string& error) {
    DayOneReader reader(file, zones, into, notes);
    if (!Json::sax_parse(bytes, &reader)) {
        error = reader.error.empty() ? "not valid JSON" : reader.error;
        return false;
    }
    for (const std::string& zone : reader.unknownZones)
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
    Shape shape;
    if (!CheckJson(bytes, shape, error))
        return false;
    if (!IsDayOne(shape)) {
        error = "not a Day One export";
        return false;
    }
    return ReadDayOne(bytes, file, zones, *this, notes, error);
}

void DayOneEntries::AddEntry(int year, int month, int day, int64_t local, const std::string& text) {
    Day& kept = m_days[std::make_tuple(year, month, day)];
    if (PastAnEntry(JoinedUnits(kept)))
        return;
    Timed part{local, m_count++, DiaryLines(text)};
    kept.units += Utf16Length(part.lines);
    kept.parts.push_back(std::move(part));
}

size_t DayOneEntries::JoinedUnits(const Day& day) {
    const size_t parts = day.parts.size();
    // Several entries each stand under their time's line, a blank line apart.
    return parts < 2 ? day.units : day.units + parts * kTimeLineUnits + (parts - 1) * 4;
}

void DayOneEntries::MoveTo(DiaryContent& content) {
    for (auto& [key, day] : m_days) {
        std::vector<Timed>& parts = day.parts;
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Timed& a, const Timed& b) { return a.local < b.local; });
        std::string text;
        for (const Timed& part : parts) {
            if (parts.size() > 1) {
                if (!text.empty())
                    text += "\r\n\r\n";
                text += TimeLine(part.local) + "\r\n";
            }
            text += part.lines;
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
    m_days.clear();
}

bool ReadImportJson(const std::string& bytes, TimeZones& zones, ImportedDays& days,
                    std::string& error) {
    days = ImportedDays();
    Shape shape;
    if (!CheckJson(bytes, shape, error))
        return false;
    if (IsDayOne(shape)) {
        days.format = "Day One";
        DayOneEntries entries;
        if (!ReadDayOne(bytes, std::string(), zones, entries, days.notes, error))
            return false;
        entries.MoveTo(days.content);
        return true;
    }
    // The other formats are read from nlohmann's tree, whose size is known
    // before it is built.
    if (shape.tree > kMaxImportTree) {
        error = TooBigText();
        return false;
    }
    if (IsMiniDiary(shape)) {
        days.format = "Mini Diary";
        const Json root = Json::parse(bytes, nullptr, false);
        if (root.is_discarded()) {
            error = "not valid JSON";
            return false;
        }
        return ReadMiniDiary(root, days, error);
    }
    // The own export and jrnl's, as the own import has always read them.
    days.format = shape.object && shape.format ? "Tamsel Diary JSON" : "jrnl";
    if (!ParseDiaryJson(bytes, days.content, error))
        return false;
    // The lossless export is taken whole or not at all, as the own import
    // always took it: a day it cannot hold means a damaged file.
    // The check touches no list: the diary being imported into stays as it
    // is until the user agrees.
    return CheckContent(days.content, error);
}
