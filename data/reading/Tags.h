// Tags: a '#' directly followed by letters or digits of any script
// (ideographs, kana and Hangul among them), with '_', '-' or a zero-width
// joiner inside: "#work", "#Sommer", "#日記", "#work-log", and "#1", digits
// alone being a tag too. A '#' right after a letter or digit starts none
// ("C#", "page#top"), nor one followed by a space, punctuation or nothing;
// of "##a" the second '#' starts the tag "#a". A '_' or '-' at a tag's end
// is not its own ("#work-" is "#work"). Tags are told apart letter case
// aside, and Find looks for a single tag as a whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"

namespace reading {

// The length in bytes of the tag that starts at text[at], its '#' included;
// 0 when none starts there.
size_t TagAt(std::string_view text, size_t at);

// Appends each tag of the text, in order, as a part of the text.
void TagsIn(std::string_view text, std::vector<std::string_view>& tags);

// Whether the words are one tag and nothing else.
bool IsOneTag(std::string_view words);

// The form tags are told apart by: each code point folded.
std::string FoldedTag(std::string_view tag, CaseFold fold);

// Find's rule for the words typed: a single tag matches only that whole
// tag, letter case aside ("#work" finds "#Work," but never "#workshop" nor
// "#work-log"); any other words are a phrase found anywhere.
class WordsFinder {
public:
    WordsFinder(std::string_view words, CaseFold fold);
    PhraseMatch FindIn(std::string_view text) const;

private:
    PhraseFinder m_phrase;
    bool m_bOneTag;
};

// Every entry that Find lists for the words, by that rule, in the order
// and with the lines of SearchDiary.
std::vector<FoundEntry> FindWords(const CDiaryData& diary, std::string_view words, CaseFold fold);

} // namespace reading
