#include "data/exchange/DiaryExport.h"

#include "base/PathParts.h"
#include "data/diary/Dates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::string MonthHeading(short month, short year) {
    char buffer[48];
    if (month >= 1 && month <= 12)
        std::snprintf(buffer, sizeof buffer, "%s %d", MonthName(month), year);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d", year, month);
    return buffer;
}

std::string AlarmLine(const DiaryAlarm& alarm) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d", alarm.hour, alarm.minute);
    return LongDate(alarm.day, alarm.month, alarm.year) + " at " + time +
           (alarm.enabled ? "" : " (off)") + ": ";
}

// A set of stop bytes, the bytes a format writes otherwise: the ones named,
// and the control characters when kControls. Run gives how many bytes from
// at on are none of them, at most length: sixteen to a test where SSE2 is
// there (every x86-64 processor), one at a time after that and elsewhere.
template <bool kControls, char... kStops> struct StopBytes {
    static bool IsStop(char c) {
        return (kControls && static_cast<unsigned char>(c) < 0x20) || ((c == kStops) || ...);
    }

    static size_t Run(const char* at, size_t length) {
        size_t i = 0;
#if defined(__SSE2__)
        for (; length - i >= 16; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
            // A byte is below 0x20 when the smaller of it and 0x1F is itself.
            __m128i hits = kControls
                               ? _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes)
                               : _mm_setzero_si128();
            ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kStops)))), ...);
            if (const int mask = _mm_movemask_epi8(hits))
                return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
#endif
        while (i < length && !IsStop(at[i]))
            ++i;
        return i;
    }
};

// Whether a CR LF among the stop bytes goes out as it is, inside the run.
enum class CrLf { Stops, AsIs };

// Appends the text to out, the bytes between stop bytes in bulk; each stop
// byte goes to the handler, which appends what stands for it and returns how
// many bytes it took. Where CR LF goes out as it is (as the edit gives every
// line break), the runs go on across it: a text then goes across in a few
// pieces, not one for each line.
template <typename Stops, typename Handler>
void AppendRuns(std::string_view text, CrLf crLf, std::string& out, Handler&& handle) {
    const char* const data = text.data();
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = text.size() - i;
        size_t run = Stops::Run(data + i, length);
        while (crLf == CrLf::AsIs && run + 1 < length && data[i + run] == '\r' &&
               data[i + run + 1] == '\n')
            run += 2 + Stops::Run(data + i + run + 2, length - run - 2);
        out.append(data + i, run);
        i += run;
        if (i < text.size())
            i += handle(text, i);
    }
}

// The bytes of a line break at text[i]: 2 for CR LF, else 1.
size_t BreakLength(std::string_view text, size_t i) {
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// Room for the whole output at once: a big diary's export otherwise grows
// through copies of tens of megabytes.
size_t EstimatedSize(const DiaryContent& content) {
    size_t size = 4096 + (content.todo ? content.todo->size() : 0) +
                  (content.alarm ? content.alarm->message.size() : 0);
    for (const DatedText& entry : content.entries)
        size += entry.text.size() + entry.text.size() / 16 + 96;
    return size;
}

// ---- plain text

// The text with every line break (CR LF, a lone CR or LF) as CR LF, and a
// line end of its own.
void AppendPlainText(std::string_view text, std::string& out) {
    AppendRuns<StopBytes<false, '\r', '\n'>>(text, CrLf::AsIs, out,
                                             [&](std::string_view t, size_t i) -> size_t {
                                                 if (!IsBreak(t[i])) {
                                                     out += t[i];
                                                     return 1;
                                                 }
                                                 out += "\r\n";
                                                 return BreakLength(t, i);
                                             });
    out += "\r\n";
}

std::string ExportText(const DiaryContent& content, const std::string& title) {
    std::string out;
    out.reserve(EstimatedSize(content));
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

// What would open a block at a line's start (an indented code block, a
// heading, a list, a rule), escaped; returns the bytes taken. Inline markup
// and quotes are escaped wherever they stand, by the caller.
size_t AppendMarkdownLineStart(std::string_view line, std::string& out) {
    // Most lines start with a letter, which opens nothing.
    const auto first = static_cast<unsigned char>(line.empty() ? '\0' : line[0]);
    if ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')
        return 0;
    size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i)
        out += line[i] == ' ' ? "&#32;" : "&#9;";
    if (i == line.size())
        return i;
    const char c = line[i];
    if (c == '#' || c == '-' || c == '+' || c == '=') {
        out += '\\';
        out += c;
        return i + 1;
    }
    size_t k = i;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9')
        ++k;
    if (k > i && k < line.size() && (line[k] == '.' || line[k] == ')')) {
        out.append(line.substr(i, k - i));
        out += '\\';
        out += line[k];
        return k + 1;
    }
    return i;
}

// Markdown's many stop bytes: glibc's strcspn tests sixteen bytes against
// them at once, faster than a test for each. A NUL, which stops strcspn
// whatever the set, also stops a run; the text must end in one.
struct MarkdownStops {
    static size_t Run(const char* at, size_t length) {
        return std::min(std::strcspn(at, "\\`*_[]<>&|~\r\n"), length);
    }
};

// Lines joined by hard breaks (a backslash at the line's end), the
// characters Markdown reads as markup escaped; an empty line ends the
// paragraph, as a blank line shows it.
void AppendMarkdownText(std::string_view text, std::string& out) {
    size_t lineStart = 0;
    const size_t taken = AppendMarkdownLineStart(text, out);
    // strcspn needs a terminated string: the view is part of one, or copied.
    const std::string copy = text.data()[text.size()] == '\0' ? std::string() : std::string(text);
    const std::string_view terminated = copy.empty() ? text : std::string_view(copy);
    AppendRuns<MarkdownStops>(
        terminated.substr(taken), CrLf::Stops, out, [&](std::string_view, size_t i) {
            const size_t at = taken + i;
            const char c = text[at];
            if (!IsBreak(c)) {
                if (c != '\0')
                    out += '\\';
                out += c;
                return size_t{1};
            }
            const size_t next = at + BreakLength(text, at);
            const bool hardBreak = at > lineStart && next < text.size() && !IsBreak(text[next]);
            if (hardBreak)
                out += '\\';
            out += '\r';
            out += '\n';
            lineStart = next;
            return next - at + AppendMarkdownLineStart(text.substr(next), out);
        });
    out += "\r\n";
}

std::string ExportMarkdown(const DiaryContent& content, const std::string& title) {
    std::string out;
    out.reserve(EstimatedSize(content));
    out += "# ";
    AppendMarkdownText(title, out);
    out += "\r\n";
    if (content.todo) {
        out += "## To-do list\r\n\r\n";
        AppendMarkdownText(*content.todo, out);
        out += "\r\n";
    }
    if (content.alarm) {
        out += "## Alarm\r\n\r\n";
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

// Every text escaped; line breaks as CR LF, inside a block that keeps them.
void AppendHtmlEscaped(std::string_view text, std::string& out) {
    AppendRuns<StopBytes<false, '&', '<', '>', '"', '\r', '\n'>>(
        text, CrLf::AsIs, out, [&](std::string_view t, size_t i) -> size_t {
            switch (t[i]) {
            case '&':
                out += "&amp;";
                return 1;
            case '<':
                out += "&lt;";
                return 1;
            case '>':
                out += "&gt;";
                return 1;
            case '"':
                out += "&quot;";
                return 1;
            case '\r':
            case '\n':
                out += "\r\n";
                return BreakLength(t, i);
            default:
                out += t[i];
                return 1;
            }
        });
}

void AppendHtmlText(std::string_view text, std::string& out) {
    out += "<div class=\"text\">";
    AppendHtmlEscaped(text, out);
    out += "</div>\r\n";
}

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
    out.reserve(EstimatedSize(content));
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
    bool first = true;
    short month = 0;
    short year = 0;
    for (const DatedText& entry : content.entries) {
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

// A JSON string of the text: line breaks (CR LF) as "\n", a lone CR as
// "\r", the other escapes as JSON writers give them.
void AppendJsonString(std::string_view text, std::string& out) {
    out += '"';
    AppendRuns<StopBytes<true, '"', '\\'>>(
        text, CrLf::Stops, out, [&](std::string_view t, size_t i) -> size_t {
            const char c = t[i];
            switch (c) {
            case '"':
                out += "\\\"";
                return 1;
            case '\\':
                out += "\\\\";
                return 1;
            case '\r':
                if (BreakLength(t, i) == 2) {
                    out += "\\n";
                    return 2;
                }
                out += "\\r";
                return 1;
            case '\n':
                out += "\\n";
                return 1;
            case '\t':
                out += "\\t";
                return 1;
            case '\b':
                out += "\\b";
                return 1;
            case '\f':
                out += "\\f";
                return 1;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
                return 1;
            }
            }
        });
    out += '"';
}

// The lossless form, laid out as a JSON library's two-space indent writes
// it. Written here rather than through a document tree: a big diary's texts
// then go across in bulk, once.
std::string ExportJson(const DiaryContent& content) {
    std::string out;
    out.reserve(EstimatedSize(content));
    out += "{\n  \"format\": \"tamsel-diary\",\n  \"version\": 1,\n  \"entries\": [";
    bool first = true;
    for (const DatedText& entry : content.entries) {
        out += first ? "\n    {\n      \"date\": \"" : ",\n    {\n      \"date\": \"";
        first = false;
        out += FormatDateKey(entry.day, entry.month, entry.year);
        out += "\",\n      \"text\": ";
        AppendJsonString(entry.text, out);
        out += "\n    }";
    }
    out += first ? "]" : "\n  ]";
    if (content.todo) {
        out += ",\n  \"todo\": ";
        AppendJsonString(*content.todo, out);
    }
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d", alarm.hour, alarm.minute);
        out += ",\n  \"alarm\": {\n    \"date\": \"";
        out += FormatDateKey(alarm.day, alarm.month, alarm.year);
        out += "\",\n    \"time\": \"";
        out += time;
        out += alarm.enabled ? "\",\n    \"enabled\": true" : "\",\n    \"enabled\": false";
        out += ",\n    \"message\": ";
        AppendJsonString(alarm.message, out);
        out += "\n  }";
    }
    out += "\n}\n";
    return out;
}

} // namespace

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
    case ExportFormat::Json:
        break;
    }
    return ExportJson(content);
}

std::string DiaryTitle(const std::string& path) {
    std::string name = SplitPath(path).Name();
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        for (char& c : extension)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (extension == ".tmb")
            name.resize(name.size() - 4);
    }
    return name.empty() ? "Untitled" : name;
}
