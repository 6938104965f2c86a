// Finding entries by their words: the words as typed are one phrase, found
// anywhere in a text, letter case aside. Texts are UTF-8 and are compared
// code point by code point after a case folding that the caller gives (on
// Windows the system's own lower-casing), so the rule itself needs no
// system. A byte that belongs to no valid UTF-8 sequence matches only itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/diary/DiaryData.h"

// The form a code point is compared in, such as its lower case.
using CaseFold = char32_t (*)(char32_t);

// Where a phrase was found in a text, in bytes; begin is npos when it was not.
struct PhraseMatch {
    static constexpr size_t npos = std::string_view::npos;
    size_t begin = npos;
    size_t end = npos;
    bool Found() const { return begin != npos; }
};

// One phrase, folded once, to be looked for in many texts.
class PhraseFinder {
public:
    PhraseFinder(std::string_view phrase, CaseFold fold);

    // The first match in the text. An empty phrase matches nothing.
    PhraseMatch FindIn(std::string_view text) const;

private:
    char32_t Fold(char32_t c) const;
    // The folded code point at p (p < end) and its length in bytes.
    char32_t FoldedAt(const unsigned char* p, const unsigned char* end, size_t& length) const;
    // Fills words with the ASCII bytes that fold to the code point; false
    // when there are more than two.
    bool CaseWords(char32_t folded, uint64_t words[2]) const;
    // The first byte from p on at which a match may begin, or end.
    const unsigned char* NextStart(const unsigned char* p, const unsigned char* end) const;

    CaseFold m_fold;
    std::vector<char32_t> m_phrase; // folded
    // Knuth-Morris-Pratt's table: for each i, the length of the longest
    // proper start of the phrase's first i + 1 code points that also ends
    // them. After a mismatch a partial match goes on from there instead of
    // from the next byte, so the time stays linear in the text.
    std::vector<size_t> m_border;
    char32_t m_ascii[128]; // the folding of the ASCII range, looked up
    bool m_mayStart[256];  // bytes at which a match may begin
    // Whether NextStart may go eight bytes at a time, looking for the at
    // most two ASCII bytes of each of the phrase's first two characters,
    // each repeated over a word.
    bool m_wordScan;
    uint64_t m_first[2];
    uint64_t m_second[2];
};

// One entry that holds the phrase.
struct FoundEntry {
    short day;
    short month;
    short year;        // of a dated entry; 0 for the to-do list
    PhraseMatch match; // the first match in the entry's text
    std::string line;  // the text's line that holds the match, cut to be read in a list
    bool todo = false; // the to-do list, not a day
    bool IsTodo() const { return todo; }
};

// Every dated entry that holds the phrase, in date order, then the to-do
// list when it holds it. The alarm record is not searched.
std::vector<FoundEntry> SearchDiary(const CDiaryData& diary, std::string_view phrase,
                                    CaseFold fold);
// The same with what finds the first match in one text given, for a rule
// of Find's other than the plain phrase.
using TextFinder = std::function<PhraseMatch(std::string_view text)>;
std::vector<FoundEntry> SearchDiary(const CDiaryData& diary, const TextFinder& find);

// The text's line that holds the byte at, cut to be read in a list as a
// found entry's line is.
std::string ShownLine(std::string_view text, size_t at);

// "Sunday 13 December 2026: the line" (a key no calendar has as
// "2026-02-31: the line"), or "To-Do List: the line".
std::string FoundEntryText(const FoundEntry& found);
// "No entries found", "1 day found", "12 days found": the days among the
// found entries, the to-do list not being a day.
std::string FoundCountText(const std::vector<FoundEntry>& found);

// The length of UTF-8 text in UTF-16 units, as a wide edit counts its
// positions; a byte of no valid sequence counts as one.
size_t Utf16Length(std::string_view utf8);
