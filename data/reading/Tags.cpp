/*
 * Finds '#' tags in UTF-8 text and searches the diary for them. TagAt holds the whole rule for
 * where a tag starts and ends; TagsIn, IsOneTag and WordsFinder all ask it, so listing and
 * searching agree. FindWords hands a WordsFinder to SearchDiary as its matcher.
 */
#include "data/reading/Tags.h"

#include <cstring>

#include "base/Utf8.h"
#include "data/reading/TextClasses.h"

namespace reading {

namespace {

bool IsTagLetter(TextClass kind) {
    return kind == TextClass::Letter || kind == TextClass::Ideograph;
}

// Narrower than TextClass::Joiner: an apostrophe ends a tag, so "#don't" gives "#don".
bool IsInnerJoiner(char32_t c) {
    return c == U'_' || c == U'-' || c == 0x200C || c == 0x200D;
}

// The code point that ends just before text[at] (at > 0); a separator's
// class when the bytes there are no whole character.
TextClass ClassBefore(std::string_view text, size_t at) {
    // Steps back over at most three continuation bytes, as a UTF-8 character has four at most.
    size_t start = at - 1;
    for (int steps = 0; start > 0 && steps < 3 && (text[start] & 0xC0) == 0x80; ++steps)
        --start;
    size_t i = start;
    bool invalid = false;
    const char32_t c = utf8::Next(text, i, &invalid);
    return invalid || i != at ? TextClass::Separator : ClassOf(c);
}

} // namespace

size_t TagAt(std::string_view text, size_t at) {
    if (at >= text.size() || text[at] != '#')
        return 0;
    if (at > 0) {
        const TextClass before = ClassBefore(text, at);
        // Ideograph is left out, so a '#' right after kana or Han still starts a tag.
        if (before == TextClass::Letter || before == TextClass::Mark)
            return 0;
    }
    size_t i = at + 1;
    size_t end = i;
    bool first = true;
    while (i < text.size()) {
        size_t next = i;
        const char32_t c = utf8::Next(text, next);
        const TextClass kind = ClassOf(c);
        if (IsTagLetter(kind) || (!first && kind == TextClass::Mark)) {
            i = end = next;
            first = false;
            continue;
        }
        // A joiner belongs to the tag only with a letter or digit after it.
        if (first || !IsInnerJoiner(c) || next >= text.size())
            break;
        // Looks ahead on a copy; the loop reads that letter again and moves end past it. Two
        // joiners in a row end the tag: "#a--b" gives "#a".
        size_t after = next;
        if (!IsTagLetter(ClassOf(utf8::Next(text, after))))
            break;
        i = next;
    }
    // A length of 1 is the '#' alone.
    return end - at == 1 ? 0 : end - at;
}

// The views point into text, which must outlive them.
void TagsIn(std::string_view text, std::vector<std::string_view>& tags) {
    size_t at = 0;
    while (at < text.size()) {
        const void* const hash = std::memchr(text.data() + at, '#', text.size() - at);
        if (!hash)
            return;
        at = static_cast<size_t>(static_cast<const char*>(hash) - text.data());
        // Gets the whole text, not the rest, so the character before the '#' counts: "#a#b" yields
        // only "#a".
        const size_t length = TagAt(text, at);
        if (length != 0)
            tags.push_back(text.substr(at, length));
        at += length != 0 ? length : 1;
    }
}

bool IsOneTag(std::string_view words) {
    // Without the empty check, 0 would equal the size of no words.
    return !words.empty() && TagAt(words, 0) == words.size();
}

std::string FoldedTag(std::string_view tag, CaseFold fold) {
    std::string folded;
    folded.reserve(tag.size());
    for (size_t i = 0; i < tag.size();) {
        const unsigned char byte = static_cast<unsigned char>(tag[i]);
        const char32_t c = byte < 0x80 ? tag[i++] : utf8::Next(tag, i);
        utf8::Append(fold(c), folded);
    }
    return folded;
}

WordsFinder::WordsFinder(std::string_view words, CaseFold fold)
    : m_phrase(words, fold), m_bOneTag(IsOneTag(words)) {}

PhraseMatch WordsFinder::FindIn(std::string_view text) const {
    if (!m_bOneTag)
        return m_phrase.FindIn(text);
    // Each place the tag's letters stand counts only where a tag of just
    // those letters starts.
    for (size_t from = 0; from < text.size();) {
        const PhraseMatch match = m_phrase.FindIn(text.substr(from));
        if (!match.Found())
            break;
        const size_t begin = from + match.begin;
        const size_t end = from + match.end;
        // Compares lengths in the text's own bytes. For "#work" in "#workshop #Work", the match at
        // 0 is 5 long but the tag there is 9, so the search goes on from 1 and returns 10 to 15.
        if (TagAt(text, begin) == end - begin)
            return {begin, end};
        from = begin + 1;
    }
    return {};
}

std::vector<FoundEntry> FindWords(const CDiaryData& diary, std::string_view words, CaseFold fold) {
    const WordsFinder finder(words, fold);
    // One finder serves every text, so the words are examined once.
    return SearchDiary(diary, [&finder](std::string_view text) { return finder.FindIn(text); });
}

} // namespace reading
