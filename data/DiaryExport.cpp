/*
 * Turns a DiaryContent into one string of HTML, Markdown, plain text or JSON. ExportDiary picks
 * the writer, and each writer puts out the to-do list and the alarm where present, and the entries
 * in the order given. HTML, Markdown and plain text start with the title, split texts with
 * ForEachLine and end their lines with CR LF; they differ in what they escape. JSON has no title
 * and keeps dates in key form, where the others use LongDate.
 */
#include "data/DiaryExport.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};
const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsRealDate(int day, int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it serves as an index into kDays.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// 0 for Sunday, in the Gregorian calendar.
int Weekday(int day, int month, int year) {
    // January and February count with the year before, so that a leap day falls at the end of the
    // counted year. For 3 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 3 = 2520, which 7
    // divides: Sunday. The month must be 1 to 12; LongDate makes sure of it.
    static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

std::string MonthHeading(short month, short year) {
    char buffer[48];
    // Keys may hold months no calendar has; month 13 of 2024 becomes "2024-13" instead of reaching
    // past the table.
    if (month >= 1 && month <= 12)
        std::snprintf(buffer, sizeof buffer, "%s %d", kMonths[month - 1], year);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d", year, month);
    return buffer;
}

// Gives for example "Sunday 3 March 2024 at 07:30 (off): ", and the message follows directly.
std::string AlarmLine(const DiaryAlarm& alarm) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d", alarm.hour, alarm.minute);
    return LongDate(alarm.day, alarm.month, alarm.year) + " at " + time +
           (alarm.enabled ? "" : " (off)") + ": ";
}

// The text's lines, split at CR LF, a lone LF and a lone CR alike.
template <typename LineFn> void ForEachLine(const std::string& text, LineFn&& line) {
    // Hands on each line without its break, and true if a break followed. "a\r\nb" gives "a" with
    // true, then "b" with false; an empty text gives one empty line. The views point into text and
    // last no longer than it does.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        line(std::string_view(text).substr(start, i - start), true);
        // Steps over the LF of a CR LF, which would otherwise count as another, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    line(std::string_view(text).substr(start), false);
}

// ---- plain text

void AppendPlainText(const std::string& text, std::string& out) {
    // The last line gets a break as well, so whatever follows starts on a line of its own.
    ForEachLine(text, [&](std::string_view line, bool) {
        out.append(line);
        out += "\r\n";
    });
}

std::string ExportText(const DiaryContent& content, const std::string& title) {
    std::string out;
    out.reserve(4096);
    out += title + "\r\n\r\n";
    if (content.todo) {
        out += "To-do list\r\n";
        AppendPlainText(*content.todo, out);
        out += "\r\n";
    }
    if (content.alarm) {
        out += "Alarm: " + AlarmLine(*content.alarm);
        AppendPlainText(content.alarm->message, out);
        out += "\r\n";
    }
    for (const DatedText& entry : content.entries) {
        out += LongDate(entry.day, entry.month, entry.year);
        out += "\r\n";
        AppendPlainText(entry.text, out);
        out += "\r\n";
    }
    return out;
}

// ---- Markdown

bool IsMarkdownPunctuation(char c) {
    // Only the characters that need escaping anywhere in a line. Those that matter just at its
    // start, such as '#' or the dot after a number, are dealt with in AppendMarkdownLine.
    switch (c) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '<':
    case '>':
    case '&':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

// One line as text: inline markup escaped everywhere, and what would open a
// block (heading, list, quote, rule, code) escaped at the line's start.
void AppendMarkdownLine(std::string_view line, std::string& out) {
    size_t i = 0;
    // Leading blanks would indent the line into a code block.
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i)
        out += line[i] == ' ' ? "&#32;" : "&#9;";
    if (i < line.size()) {
        const char c = line[i];
        // One backslash is enough here: "- milk" becomes "\- milk". Other block openers, such as
        // '>' and '*', are escaped by the loop below.
        if (c == '#' || c == '-' || c == '+' || c == '=') {
            out += '\\';
            out += c;
            ++i;
        } else if (c >= '0' && c <= '9') {
            // A number opens a list only with '.' or ')' after it, and a backslash does not escape
            // a digit, so it goes before the mark: "12. March" becomes "12\. March". In "2024 was
            // good" i stays put, and the digits go out with the rest.
            size_t k = i;
            while (k < line.size() && line[k] >= '0' && line[k] <= '9')
                ++k;
            if (k < line.size() && (line[k] == '.' || line[k] == ')')) {
                out.append(line.substr(i, k - i));
                out += '\\';
                out += line[k];
                i = k + 1;
            }
        }
    }
    // Unescaped stretches are copied whole; start marks where the next one begins, after all that
    // is already written.
    size_t start = i;
    for (; i < line.size(); ++i) {
        if (!IsMarkdownPunctuation(line[i]))
            continue;
        out.append(line.substr(start, i - start));
        out += '\\';
        out += line[i];
        start = i + 1;
    }
    out.append(line.substr(start));
}

// Lines joined by hard breaks (a backslash at the line's end); an empty
// line ends the paragraph, as a blank line shows it.
void AppendMarkdownText(const std::string& text, std::string& out) {
    // Collected first, because the end of a line depends on whether the next one is empty.
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line, bool) { lines.push_back(line); });
    for (size_t k = 0; k < lines.size(); ++k) {
        AppendMarkdownLine(lines[k], out);
        // For the lines "a", "b", "" and "c" only "a" gets the backslash: "b" ends its paragraph,
        // and "c" is the last.
        const bool breakFollows =
            k + 1 < lines.size() && !lines[k].empty() && !lines[k + 1].empty();
        out += breakFollows ? "\\\r\n" : "\r\n";
    }
}

std::string ExportMarkdown(const DiaryContent& content, const std::string& title) {
    std::string out;
    out.reserve(4096);
    out += "# ";
    // The title is escaped like any line, so that a file name with '_' or '*' in it shows as it
    // is.
    AppendMarkdownLine(title, out);
    out += "\r\n\r\n";
    if (content.todo) {
        out += "## To-do list\r\n\r\n";
        AppendMarkdownText(*content.todo, out);
        out += "\r\n";
    }
    if (content.alarm) {
        out += "## Alarm\r\n\r\n";
        // The joined string is a temporary that lives until the call returns, as long as the views
        // into it are needed.
        AppendMarkdownText(AlarmLine(*content.alarm) + content.alarm->message, out);
        out += "\r\n";
    }
    for (const DatedText& entry : content.entries) {
        out += "## " + LongDate(entry.day, entry.month, entry.year) + "\r\n\r\n";
        AppendMarkdownText(entry.text, out);
        out += "\r\n";
    }
    return out;
}

// ---- HTML

void AppendHtmlEscaped(std::string_view text, std::string& out) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* with;
        switch (text[i]) {
        case '&':
            with = "&amp;";
            break;
        case '<':
            with = "&lt;";
            break;
        case '>':
            with = "&gt;";
            break;
        case '"':
            with = "&quot;";
            break;
        // This continue belongs to the for loop: an ordinary character just lengthens the stretch
        // from start, and the lines after the switch run only when with has been set.
        default:
            continue;
        }
        out.append(text.substr(start, i - start));
        out += with;
        start = i + 1;
    }
    out.append(text.substr(start));
}

// The text in a block that keeps its line breaks and blanks.
void AppendHtmlText(const std::string& text, std::string& out) {
    out += "<div class=\"text\">";
    ForEachLine(text, [&](std::string_view line, bool more) {
        AppendHtmlEscaped(line, out);
        // A break is written only where the text had one, since the .text style shows every break
        // as it stands.
        if (more)
            out += "\r\n";
    });
    out += "</div>\r\n";
}

// The class names text and box must match those of the div elements written by AppendHtmlText and
// ExportHtml.
const char* const kHtmlStyle =
    "body { font-family: Georgia, 'Times New Roman', serif; max-width: 46em; margin: 2em auto; "
    "padding: 0 1em; color: #222; background: #fdfcf8; line-height: 1.45; }\r\n"
    "h1 { border-bottom: 2px solid #8a6d3b; padding-bottom: .2em; }\r\n"
    "h2 { color: #8a6d3b; margin-top: 1.6em; }\r\n"
    "h3 { margin: 1.2em 0 .3em; font-size: 1.05em; }\r\n"
    ".text { white-space: pre-wrap; overflow-wrap: break-word; }\r\n"
    ".box { background: #f3efe4; padding: .6em 1em; border-radius: 6px; }\r\n";

std::string ExportHtml(const DiaryContent& content, const std::string& title) {
    std::string out;
    out.reserve(4096);
    // The charset is declared because the texts go out as UTF-8 bytes, with no entities for
    // characters beyond ASCII.
    out += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>";
    AppendHtmlEscaped(title, out);
    out += "</title>\r\n<style>\r\n";
    out += kHtmlStyle;
    out += "</style>\r\n</head>\r\n<body>\r\n<h1>";
    AppendHtmlEscaped(title, out);
    out += "</h1>\r\n";
    if (content.todo) {
        out += "<h2>To-do list</h2>\r\n<div class=\"box\">";
        AppendHtmlText(*content.todo, out);
        out += "</div>\r\n";
    }
    if (content.alarm) {
        out += "<h2>Alarm</h2>\r\n<div class=\"box\">";
        AppendHtmlText(AlarmLine(*content.alarm) + content.alarm->message, out);
        out += "</div>\r\n";
    }
    // Needed because 0 can be a key's month or year as well; without it such a first entry would
    // get no heading.
    bool first = true;
    short month = 0;
    short year = 0;
    for (const DatedText& entry : content.entries) {
        // Only neighbours are compared, so one heading per month depends on the entries coming in
        // date order.
        if (first || entry.month != month || entry.year != year) {
            out += "<h2>" + MonthHeading(entry.month, entry.year) + "</h2>\r\n";
            first = false;
            month = entry.month;
            year = entry.year;
        }
        out += "<h3>" + LongDate(entry.day, entry.month, entry.year) + "</h3>\r\n";
        AppendHtmlText(entry.text, out);
    }
    out += "</body>\r\n</html>\r\n";
    return out;
}

// ---- JSON

// Line breaks (CR LF) as "\n"; a lone CR stays and shows as "\r".
std::string JsonText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only the pair is replaced: "a\r\nb" becomes a, LF, b, while a lone LF is copied unchanged.
    size_t start = 0;
    for (size_t found = text.find("\r\n"); found != std::string::npos;
         found = text.find("\r\n", start)) {
        out.append(text, start, found - start);
        out += '\n';
        start = found + 2;
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string ExportJson(const DiaryContent& content) {
    // The ordered kind writes members in the order they are set here, not sorted by name.
    nlohmann::ordered_json root;
    root["format"] = "tamsel-diary";
    root["version"] = 1;
    // Made an array at once, so that a diary without entries gives [] and not null.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const DatedText& entry : content.entries) {
        nlohmann::ordered_json item;
        item["date"] = FormatDateKey(entry.day, entry.month, entry.year);
        item["text"] = JsonText(entry.text);
        entries.push_back(std::move(item));
    }
    root["entries"] = std::move(entries);
    // Without a to-do list or alarm the member is left out, not written as null.
    if (content.todo)
        root["todo"] = JsonText(*content.todo);
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d", alarm.hour, alarm.minute);
        nlohmann::ordered_json item;
        item["date"] = FormatDateKey(alarm.day, alarm.month, alarm.year);
        item["time"] = time;
        item["enabled"] = alarm.enabled;
        item["message"] = JsonText(alarm.message);
        root["alarm"] = std::move(item);
    }
    // Texts are valid UTF-8 by now; replacing keeps the dump from throwing.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace

// Takes the lower-case names exactly; on false, format keeps its value.
bool ParseExportFormat(std::string_view name, ExportFormat& format) {
    if (name == "html")
        format = ExportFormat::Html;
    else if (name == "md")
        format = ExportFormat::Markdown;
    else if (name == "txt")
        format = ExportFormat::Text;
    else if (name == "json")
        format = ExportFormat::Json;
    else
        return false;
    return true;
}

std::string ExportDiary(const DiaryContent& content, ExportFormat format,
                        const std::string& title) {
    switch (format) {
    case ExportFormat::Html:
        return ExportHtml(content, title);
    case ExportFormat::Markdown:
        return ExportMarkdown(content, title);
    case ExportFormat::Text:
        return ExportText(content, title);
    // Leaves the switch for the return at the end, so that every path gives a result.
    case ExportFormat::Json:
        break;
    }
    return ExportJson(content);
}

std::string DiaryTitle(const std::string& path) {
    // Either separator counts, on any system; without one the whole path is the name.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // More than four characters, so that a file called just ".tmb" keeps its name. "docs/Trip.TMB"
    // gives "Trip".
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        // Lowers ASCII letters only and so does not depend on the locale.
        for (char& c : extension)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (extension == ".tmb")
            name.resize(name.size() - 4);
    }
    // Empty when the path is empty or ends in a separator.
    return name.empty() ? "Untitled" : name;
}

std::string LongDate(short day, short month, short year) {
    // The test keeps the month and weekday lookups below within their tables. 3 March 2024 gives
    // "Sunday 3 March 2024", while 31 February gives "2024-02-31".
    if (!IsRealDate(day, month, year))
        return FormatDateKey(day, month, year);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %d %s %d", kWeekdays[Weekday(day, month, year)], day,
                  kMonths[month - 1], year);
    return buffer;
}
