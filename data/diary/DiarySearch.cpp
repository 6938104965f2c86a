#include "data/diary/DiarySearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/diary/Dates.h"

namespace {

// A byte of no valid sequence decodes to a value past Unicode, its own.
constexpr char32_t kLoneByte = 0x110000;
// How much of a line the list shows, in code points; how far in a match
// may start before the shown part starts shortly before it instead.
constexpr size_t kShownLength = 60;
constexpr size_t kShownMatchAt = 40;
constexpr size_t kShownBeforeMatch = 20;

// The code point at p (p < end) and its length in bytes.
char32_t Decode(const unsigned char* p, const unsigned char* end, size_t& length) {
    const unsigned char lead = *p;
    length = 1;
    if (lead < 0x80)
        return lead;
    size_t count;
    char32_t c;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return kLoneByte + lead;
    }
    if (static_cast<size_t>(end - p) < count)
        return kLoneByte + lead;
    for (size_t i = 1; i < count; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kLoneByte + lead;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return kLoneByte + lead;
    length = count;
    return c;
}

// Eight bytes at a time: a word of copies of one byte, the high bit of each
// byte, and the high bits of the bytes of x that are zero (exact up to the
// lowest such byte; a place found wrongly beyond it is checked in full).
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr uint64_t ZeroBytes(uint64_t x) {
    return (x - kOnes) & ~x & kHighBits;
}
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The start of the code point before position (position > 0).
size_t Previous(std::string_view text, size_t position) {
    size_t back = position - 1;
    for (size_t steps = 1; back > 0 && steps < 4 && IsContinuation(text[back]); ++steps)
        --back;
    return back;
}

} // namespace

// The line of the text that holds the match, cut to kShownLength code
// points: from its start, or from shortly before a match that lies further
// in than kShownMatchAt; "..." marks what was left out, and control
// characters read as blanks.
std::string ShownLine(std::string_view text, size_t match) {
    size_t begin = 0;
    if (match > 0) {
        const size_t lineBreak = text.find_last_of("\r\n", match - 1);
        begin = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    }
    const size_t lineEnd = std::min(text.find_first_of("\r\n", match), text.size());

    std::string shown;
    size_t before = 0;
    for (size_t p = match; p > begin && before <= kShownMatchAt; p = Previous(text, p))
        ++before;
    if (before > kShownMatchAt) {
        shown = "...";
        begin = match;
        for (size_t i = 0; i < kShownBeforeMatch; ++i)
            begin = Previous(text, begin);
    }
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t p = begin;
    for (size_t count = 0; p < lineEnd && count < kShownLength; ++count) {
        size_t length;
        Decode(bytes + p, bytes + lineEnd, length);
        if (length == 1 && bytes[p] < 0x20)
            shown += ' ';
        else
            shown.append(text.substr(p, length));
        p += length;
    }
    if (p < lineEnd)
        shown += "...";
    return shown;
}

PhraseFinder::PhraseFinder(std::string_view phrase, CaseFold fold) : m_fold(fold) {
    for (char32_t c = 0; c < 128; ++c)
        m_ascii[c] = fold(c);
    const auto* p = reinterpret_cast<const unsigned char*>(phrase.data());
    const auto* const end = p + phrase.size();
    while (p < end) {
        size_t length;
        m_phrase.push_back(Fold(Decode(p, end, length)));
        p += length;
    }
    // Any byte of a multi-byte character may begin a match (another
    // character may fold to the phrase's first); an ASCII byte only if it
    // folds to it.
    for (int byte = 0; byte < 256; ++byte)
        m_mayStart[byte] = !m_phrase.empty() && (byte >= 0x80 || m_ascii[byte] == m_phrase[0]);
    m_wordScan = kLittleEndian && m_phrase.size() >= 2 && CaseWords(m_phrase[0], m_first) &&
                 CaseWords(m_phrase[1], m_second);

    m_border.assign(m_phrase.size(), 0);
    for (size_t i = 1, border = 0; i < m_phrase.size(); ++i) {
        while (border > 0 && m_phrase[i] != m_phrase[border])
            border = m_border[border - 1];
        if (m_phrase[i] == m_phrase[border])
            ++border;
        m_border[i] = border;
    }
}

bool PhraseFinder::CaseWords(char32_t folded, uint64_t words[2]) const {
    int found = 0;
    // Bytes of 0x80 and above pass the scan anyway: 0x80 stands for "none".
    words[0] = words[1] = 0x80 * kOnes;
    for (char32_t byte = 0; byte < 0x80; ++byte) {
        if (m_ascii[byte] != folded)
            continue;
        if (found == 2)
            return false;
        words[found++] = byte * kOnes;
    }
    if (found == 1)
        words[1] = words[0];
    return true;
}

const unsigned char* PhraseFinder::NextStart(const unsigned char* p,
                                             const unsigned char* end) const {
    // Eight places at a time, each tested for a byte that may begin the
    // phrase followed by one that may go on with it.
    if (m_wordScan) {
        for (; end - p > 8; p += 8) {
            uint64_t word;
            uint64_t next;
            std::memcpy(&word, p, sizeof word);
            std::memcpy(&next, p + 1, sizeof next);
            const uint64_t starts =
                (ZeroBytes(word ^ m_first[0]) | ZeroBytes(word ^ m_first[1]) | (word & kHighBits)) &
                (ZeroBytes(next ^ m_second[0]) | ZeroBytes(next ^ m_second[1]) |
                 (next & kHighBits));
            if (starts)
                return p + __builtin_ctzll(starts) / 8;
        }
    }
    while (p < end && !m_mayStart[*p])
        ++p;
    return p;
}

char32_t PhraseFinder::Fold(char32_t c) const {
    if (c < 128)
        return m_ascii[c];
    return c >= kLoneByte ? c : m_fold(c);
}

char32_t PhraseFinder::FoldedAt(const unsigned char* p, const unsigned char* end,
                                size_t& length) const {
    if (*p < 0x80) {
        length = 1;
        return m_ascii[*p];
    }
    return Fold(Decode(p, end, length));
}

PhraseMatch PhraseFinder::FindIn(std::string_view text) const {
    PhraseMatch match;
    if (m_phrase.empty())
        return match;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = bytes + text.size();
    const auto* p = bytes;
    // The partial match: its first byte and how many code points it holds.
    const unsigned char* begin = bytes;
    size_t matched = 0;
    while (p < end) {
        if (matched == 0) {
            p = NextStart(p, end);
            if (p == end)
                break;
            begin = p;
        }
        size_t length;
        const char32_t c = FoldedAt(p, end, length);
        while (matched > 0 && c != m_phrase[matched]) {
            // The match goes on from a shorter start of the phrase; its first
            // byte moves on by the code points that fell away, which it
            // passes once over the whole text.
            const size_t kept = m_border[matched - 1];
            for (; matched > kept; --matched) {
                size_t skipped;
                Decode(begin, end, skipped);
                begin += skipped;
            }
        }
        if (c == m_phrase[matched])
            ++matched;
        p += length;
        if (matched == m_phrase.size()) {
            match.begin = static_cast<size_t>(begin - bytes);
            match.end = static_cast<size_t>(p - bytes);
            return match;
        }
    }
    return match;
}

std::vector<FoundEntry> SearchDiary(const CDiaryData& diary, std::string_view phrase,
                                    CaseFold fold) {
    const PhraseFinder finder(phrase, fold);
    return SearchDiary(diary, [&finder](std::string_view text) { return finder.FindIn(text); });
}

std::vector<FoundEntry> SearchDiary(const CDiaryData& diary, const TextFinder& find) {
    std::vector<FoundEntry> found;
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext) {
        const std::string& text = node->m_strText.Str();
        const PhraseMatch match = find(text);
        if (match.Found())
            found.push_back(
                {node->m_nDay, node->m_nMonth, node->m_nYear, match, ShownLine(text, match.begin)});
    }
    const CString todo = diary.GetTodo();
    const PhraseMatch match = find(todo.Str());
    if (match.Found())
        found.push_back({0, 0, 0, match, ShownLine(todo.Str(), match.begin), true});
    return found;
}

std::string FoundEntryText(const FoundEntry& found) {
    if (found.IsTodo())
        return "To-Do List: " + found.line;
    return LongDate(found.day, found.month, found.year) + ": " + found.line;
}

std::string FoundCountText(const std::vector<FoundEntry>& found) {
    size_t days = 0;
    for (const FoundEntry& entry : found)
        days += entry.IsTodo() ? 0 : 1;
    if (found.empty())
        return "No entries found";
    if (days == 1)
        return "1 day found";
    return std::to_string(days) + " days found";
}

size_t Utf16Length(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    size_t units = 0;
    while (p < end) {
        size_t length;
        const char32_t c = Decode(p, end, length);
        units += c >= 0x10000 && c < kLoneByte ? 2 : 1;
        p += length;
    }
    return units;
}
