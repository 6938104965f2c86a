/*
 * Brings outside texts into the diary's form and gathers them by day. DayCollector keys its map by
 * year, month and day, so MoveTo walks it in date order whatever the order of the Add calls. Each
 * text passes DiaryLines before it is joined, and a running count of units spares measuring the
 * growing text again.
 */
#include "data/exchange/ImportedDays.h"

#include "data/diary/Dates.h"
#include "data/diary/DiaryEntry.h"
#include "data/diary/DiarySearch.h"

std::string DiaryLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR LF pair is one break, so its LF is skipped; LF followed by CR gives two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

bool PastAnEntry(size_t units) {
    return units > static_cast<size_t>(kMaxTypedText);
}

void DayCollector::Add(int day, int month, int year, std::string_view text,
                       const std::string& where, std::vector<std::string>& notes) {
    if (!IsRealDay(day, month, year)) {
        notes.push_back(where + ": no such day in the calendar");
        return;
    }
    Day& kept = m_days[std::make_tuple(year, month, day)];
    if (PastAnEntry(kept.units))
        return;
    const std::string lines = DiaryLines(text);
    if (lines.empty())
        return;
    if (!kept.text.empty()) {
        kept.text += "\r\n\r\n";
        // Two CR LF pairs, the blank line between texts, are 4 units.
        kept.units += 4;
    }
    kept.text += lines;
    kept.units += Utf16Length(lines);
}

void DayCollector::MoveTo(std::vector<DatedText>& days) {
    days.reserve(days.size() + m_days.size());
    for (auto& [key, kept] : m_days) {
        DatedText entry;
        entry.year = static_cast<short>(std::get<0>(key));
        entry.month = static_cast<short>(std::get<1>(key));
        entry.day = static_cast<short>(std::get<2>(key));
        entry.text = std::move(kept.text);
        // Add makes the day's slot before it knows whether the text is blank, so empty days can
        // stand in the map.
        if (entry.text.empty())
            continue;
        days.push_back(std::move(entry));
    }
    m_days.clear();
}
