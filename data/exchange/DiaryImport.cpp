/*
 * Turns the text of a JSON document into a DiaryContent. ParseDiaryJson builds the tree once and
 * picks a reader by the root's "format" and "entries": ParseOwn takes each entry as a text of its
 * own in file order, while ParseJrnl gathers entries by date and joins those of one day by time.
 * Both look texts up through StringField and pass them through DiaryText before they reach the
 * content. The first thing that does not fit ends the reading with false and an error, and the
 * content may then hold the entries read before it.
 */
#include "data/exchange/DiaryImport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <tuple>

#include "data/diary/Dates.h"
#include "data/diary/DiarySearch.h"
#include "data/exchange/ImportedDays.h"

namespace {

using Json = nlohmann::json;

// "\n" is a line break, which the diary holds as CR LF; a lone "\r" stays.
std::string DiaryText(const std::string& text) {
    std::string out;
    // The extra room is a guess of one line break in 32 bytes; a text with more of them only makes
    // the string grow.
    out.reserve(text.size() + text.size() / 32);
    size_t start = 0;
    for (size_t found = text.find('\n'); found != std::string::npos;
         found = text.find('\n', start)) {
        out.append(text, start, found - start);
        out += "\r\n";
        start = found + 1;
    }
    out.append(text, start, std::string::npos);
    return out;
}

// Null stands both for a missing field and for one that is not a text, so a caller that must tell
// them apart asks for the key itself, as ParseOwn does for the to-do list. The pointer leads into
// the tree and holds only while that tree lives.
const std::string* StringField(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string())
        return nullptr;
    return found->get_ptr<const std::string*>();
}

// Takes exactly five characters: "9:05" is refused, and "09:05" gives hour 0 * 10 + 9 = 9 and
// minute 0 * 10 + 5 = 5. The outputs are written only once the form fits.
bool ParseTime(const std::string& text, short& hour, short& minute) {
    if (text.size() != 5 || text[2] != ':')
        return false;
    for (const int i : {0, 1, 3, 4}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    hour = static_cast<short>((text[0] - '0') * 10 + (text[1] - '0'));
    minute = static_cast<short>((text[3] - '0') * 10 + (text[4] - '0'));
    return true;
}

// Two entries with the same date both stay, in file order: unlike ParseJrnl, nothing is merged or
// sorted here.
bool ParseOwn(const Json& root, DiaryContent& content, std::string& error) {
    const auto version = root.find("version");
    // The type is asked before the value, because the comparison alone would take 1.0 for 1.
    if (version == root.end() || !version->is_number_integer() || *version != 1) {
        error = "only version 1 of the diary export is known";
        return false;
    }
    const auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_array()) {
        error = "no \"entries\" list";
        return false;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        const Json& item = (*entries)[i];
        const std::string where = "entry " + std::to_string(i + 1);
        if (!item.is_object()) {
            error = where + ": not an object";
            return false;
        }
        const std::string* date = StringField(item, "date");
        const std::string* text = StringField(item, "text");
        DatedText entry;
        if (!date || !ParseDateKey(*date, entry.day, entry.month, entry.year)) {
            error = where + ": no \"date\" of the form YYYY-MM-DD";
            return false;
        }
        if (!text) {
            error = where + " (" + *date + "): no \"text\"";
            return false;
        }
        entry.text = DiaryText(*text);
        content.entries.push_back(std::move(entry));
    }
    // A missing list leaves the content without one, but a key that is there with another type,
    // null included, is an error.
    if (root.contains("todo")) {
        const std::string* todo = StringField(root, "todo");
        if (!todo) {
            error = "the to-do list: not a text";
            return false;
        }
        content.todo = DiaryText(*todo);
    }
    if (root.contains("alarm")) {
        // Indexing a const tree needs the key to exist, which the contains test has just settled.
        const Json& item = root["alarm"];
        DiaryAlarm alarm;
        const std::string* date = item.is_object() ? StringField(item, "date") : nullptr;
        const std::string* time = item.is_object() ? StringField(item, "time") : nullptr;
        const std::string* message = item.is_object() ? StringField(item, "message") : nullptr;
        // The end iterator stands for a missing field and for an alarm that is no object alike, so
        // the one test below covers both.
        const auto enabled = item.is_object() ? item.find("enabled") : item.end();
        if (!date || !ParseDateKey(*date, alarm.day, alarm.month, alarm.year) || !time ||
            !ParseTime(*time, alarm.hour, alarm.minute) || !message || enabled == item.end() ||
            !enabled->is_boolean()) {
            error = "the alarm: expected \"date\", \"time\" (HH:MM), \"enabled\" and \"message\"";
            return false;
        }
        alarm.enabled = enabled->get<bool>();
        alarm.message = DiaryText(*message);
        content.alarm = std::move(alarm);
    }
    return true;
}

// Trailing line breaks of a body add nothing but blank lines.
std::string TrimEnd(std::string text) {
    // Spaces go too, so "Walk \n\n" becomes "Walk". A body of nothing else ends up empty and adds
    // no line under its title.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// One jrnl entry's text, waiting for the others of its day. The time stays as the file wrote it,
// and is empty when the entry gave none.
struct JrnlPart {
    std::string time;
    size_t order;
    std::string text;
};

struct JrnlDay {
    std::vector<JrnlPart> parts;
    // At least the length of the day's text, joined and with CR LF, in
    // UTF-16 units, whatever order the parts' times give: every text but
    // the first that holds anything comes after a blank line.
    size_t units = 0;
};

// Works in two passes, as the file may give the entries of a day apart and out of order: the first
// checks and gathers them by day, the second sorts and joins each day.
bool ParseJrnl(const Json& entries, DiaryContent& content, std::string& error) {
    // With the year first in the key, walking the map gives the days in calendar order, whatever
    // order the file has.
    std::map<std::tuple<short, short, short>, JrnlDay> days;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Json& item = entries[i];
        const std::string where = "jrnl entry " + std::to_string(i + 1);
        const std::string* date = item.is_object() ? StringField(item, "date") : nullptr;
        const std::string* time = item.is_object() ? StringField(item, "time") : nullptr;
        const std::string* title = item.is_object() ? StringField(item, "title") : nullptr;
        const std::string* body = item.is_object() ? StringField(item, "body") : nullptr;
        short day = 0, month = 0, year = 0;
        if (!date || !ParseDateKey(*date, day, month, year) || !IsRealDay(day, month, year)) {
            error = where + ": no \"date\" of the form YYYY-MM-DD";
            return false;
        }
        if (!title || !body) {
            error = where + " (" + *date + "): expected \"title\" and \"body\"";
            return false;
        }
        JrnlDay& kept = days[std::make_tuple(year, month, day)];
        // Past an entry, the day's text is refused whatever more it gets.
        if (PastAnEntry(kept.units))
            continue;
        std::string text = TrimEnd(*title);
        const std::string rest = TrimEnd(*body);
        if (!rest.empty())
            text += "\n" + rest;
        // Each "\n" counts once more for the CR it will get, and 4 is the blank line between two
        // texts. "A\nB" gives 3 + 1 = 4 units, and "C" after it 1 + 4 = 5 more, together 9, the
        // length of the two joined with CR LF.
        if (!text.empty())
            kept.units += Utf16Length(text) + std::count(text.begin(), text.end(), '\n') +
                          (kept.units > 0 ? 4 : 0);
        kept.parts.push_back({time ? *time : std::string(), i, std::move(text)});
    }
    for (auto& [key, day] : days) {
        std::vector<JrnlPart>& parts = day.parts;
        // Times are compared as text, which puts "09:05" before "13:30" and an entry without a
        // time first. The stable sort keeps entries of the same time in file order.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const JrnlPart& a, const JrnlPart& b) { return a.time < b.time; });
        DatedText entry;
        entry.year = std::get<0>(key);
        entry.month = std::get<1>(key);
        entry.day = std::get<2>(key);
        std::string text;
        for (const JrnlPart& part : parts) {
            if (!text.empty())
                text += "\n\n";
            text += part.text;
        }
        // Converted only after joining, so that the breaks put in between titles, bodies and
        // entries become CR LF as well.
        entry.text = DiaryText(text);
        content.entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

bool ParseDiaryJson(const std::string& json, DiaryContent& content, std::string& error) {
    content = DiaryContent();
    // With exceptions turned off, broken JSON comes back as a discarded value instead of a throw.
    const Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!root.is_object()) {
        error = "not a diary export: the JSON is no object";
        return false;
    }
    const auto format = root.find("format");
    if (format != root.end() && format->is_string() && *format == "tamsel-diary")
        return ParseOwn(root, content, error);
    // Only a root without any "format" is tried as jrnl: one that names some other format is
    // refused, even if it has a list of entries.
    const auto entries = root.find("entries");
    if (format == root.end() && entries != root.end() && entries->is_array())
        return ParseJrnl(*entries, content, error);
    error = "not a diary export: expected \"format\": \"tamsel-diary\" or a jrnl export";
    return false;
}
