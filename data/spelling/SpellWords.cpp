/*
 * Cuts UTF-16 text into the words worth a spelling check and tells the kind and script of a code
 * point. Both public searches widen their range to whole runs of non-space characters, let
 * EachWord walk those runs, and keep the words that lie where they were asked for. EachWord passes
 * over addresses, tags, words with digits, words in capitals, overlong words and words with a
 * letter outside the given scripts. KindOf and ScriptOf answer from the block table, with separate
 * paths for ASCII and the Indic blocks. ScriptsOfLanguage turns a language tag into the set of
 * scripts that EachWord compares against. Ranges count UTF-16 units, not characters.
 */
#include "data/spelling/SpellWords.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace spelling {

namespace {

// One row of the table; first and last both belong to the block.
struct Block {
    char32_t first;
    char32_t last;
    CharKind kind;
    Script script;
};

// Short names that keep the rows of the table below on one line each.
constexpr CharKind L = CharKind::Letter;
constexpr CharKind M = CharKind::Mark;
constexpr CharKind D = CharKind::Digit;

// The letters, marks and digits of the scripts told apart, by block. The
// blocks are coarse where the difference cannot change a word's bounds.
// Sorted by first; what no block holds is Other.
const Block kBlocks[] = {
    {0x00AA, 0x00AA, L, Script::Latin},
    {0x00BA, 0x00BA, L, Script::Latin},
    {0x00C0, 0x00D6, L, Script::Latin},
    {0x00D8, 0x00F6, L, Script::Latin},
    {0x00F8, 0x02AF, L, Script::Latin},
    {0x0300, 0x036F, M, Script::Other},
    {0x0370, 0x0373, L, Script::Greek},
    {0x0376, 0x0377, L, Script::Greek},
    {0x037B, 0x037D, L, Script::Greek},
    {0x037F, 0x037F, L, Script::Greek},
    {0x0386, 0x0386, L, Script::Greek},
    {0x0388, 0x03FF, L, Script::Greek},
    {0x0400, 0x0481, L, Script::Cyrillic},
    {0x0483, 0x0489, M, Script::Cyrillic},
    {0x048A, 0x052F, L, Script::Cyrillic},
    {0x0531, 0x0556, L, Script::Armenian},
    {0x0560, 0x0588, L, Script::Armenian},
    {0x0591, 0x05BD, M, Script::Hebrew},
    {0x05BF, 0x05BF, M, Script::Hebrew},
    {0x05C1, 0x05C2, M, Script::Hebrew},
    {0x05C4, 0x05C5, M, Script::Hebrew},
    {0x05C7, 0x05C7, M, Script::Hebrew},
    {0x05D0, 0x05EA, L, Script::Hebrew},
    {0x05EF, 0x05F2, L, Script::Hebrew},
    {0x0610, 0x061A, M, Script::Arabic},
    {0x0620, 0x064A, L, Script::Arabic},
    {0x064B, 0x065F, M, Script::Arabic},
    {0x0660, 0x0669, D, Script::Arabic},
    {0x066E, 0x066F, L, Script::Arabic},
    {0x0670, 0x0670, M, Script::Arabic},
    {0x0671, 0x06D3, L, Script::Arabic},
    {0x06D5, 0x06D5, L, Script::Arabic},
    {0x06D6, 0x06DC, M, Script::Arabic},
    {0x06DF, 0x06E4, M, Script::Arabic},
    {0x06E5, 0x06E6, L, Script::Arabic},
    {0x06E7, 0x06E8, M, Script::Arabic},
    {0x06EA, 0x06ED, M, Script::Arabic},
    {0x06EE, 0x06EF, L, Script::Arabic},
    {0x06F0, 0x06F9, D, Script::Arabic},
    {0x06FA, 0x06FC, L, Script::Arabic},
    {0x06FF, 0x06FF, L, Script::Arabic},
    {0x0710, 0x0710, L, Script::Syriac},
    {0x0711, 0x0711, M, Script::Syriac},
    {0x0712, 0x072F, L, Script::Syriac},
    {0x0730, 0x074A, M, Script::Syriac},
    {0x074D, 0x074F, L, Script::Syriac},
    {0x0750, 0x077F, L, Script::Arabic},
    {0x0780, 0x07A5, L, Script::Thaana},
    {0x07A6, 0x07B0, M, Script::Thaana},
    {0x07B1, 0x07B1, L, Script::Thaana},
    {0x08A0, 0x08C9, L, Script::Arabic},
    {0x08CA, 0x08FF, M, Script::Arabic},
    // 0x0900 to 0x0DFF: the Indic blocks, whose layouts follow one plan;
    // looked up by IndicKind below.
    {0x0E01, 0x0E30, L, Script::Thai},
    {0x0E31, 0x0E31, M, Script::Thai},
    {0x0E32, 0x0E33, L, Script::Thai},
    {0x0E34, 0x0E3A, M, Script::Thai},
    {0x0E40, 0x0E46, L, Script::Thai},
    {0x0E47, 0x0E4E, M, Script::Thai},
    {0x0E50, 0x0E59, D, Script::Thai},
    {0x0E81, 0x0EB0, L, Script::Lao},
    {0x0EB1, 0x0EB1, M, Script::Lao},
    {0x0EB2, 0x0EB3, L, Script::Lao},
    {0x0EB4, 0x0EBC, M, Script::Lao},
    {0x0EBD, 0x0EC6, L, Script::Lao},
    {0x0EC8, 0x0ECE, M, Script::Lao},
    {0x0ED0, 0x0ED9, D, Script::Lao},
    {0x0EDC, 0x0EDF, L, Script::Lao},
    {0x0F00, 0x0F00, L, Script::Tibetan},
    {0x0F20, 0x0F29, D, Script::Tibetan},
    {0x0F40, 0x0F6C, L, Script::Tibetan},
    {0x0F71, 0x0F84, M, Script::Tibetan},
    {0x0F88, 0x0F8C, L, Script::Tibetan},
    {0x0F8D, 0x0FBC, M, Script::Tibetan},
    {0x1000, 0x102A, L, Script::Myanmar},
    {0x102B, 0x103E, M, Script::Myanmar},
    {0x103F, 0x103F, L, Script::Myanmar},
    {0x1040, 0x1049, D, Script::Myanmar},
    {0x1050, 0x109F, L, Script::Myanmar},
    {0x10A0, 0x10FA, L, Script::Georgian},
    {0x10FC, 0x10FF, L, Script::Georgian},
    {0x1100, 0x11FF, L, Script::Hangul},
    {0x1200, 0x135A, L, Script::Ethiopic},
    {0x135D, 0x135F, M, Script::Ethiopic},
    {0x1780, 0x17B3, L, Script::Khmer},
    {0x17B4, 0x17D3, M, Script::Khmer},
    {0x17E0, 0x17E9, D, Script::Khmer},
    {0x1810, 0x1819, D, Script::Mongolian},
    {0x1820, 0x18AA, L, Script::Mongolian},
    {0x1AB0, 0x1AFF, M, Script::Other},
    {0x1C80, 0x1C88, L, Script::Cyrillic},
    {0x1C90, 0x1CBF, L, Script::Georgian},
    {0x1DC0, 0x1DFF, M, Script::Other},
    {0x1E00, 0x1EFF, L, Script::Latin},
    {0x1F00, 0x1FBC, L, Script::Greek},
    {0x1FC2, 0x1FCC, L, Script::Greek},
    {0x1FD0, 0x1FDB, L, Script::Greek},
    {0x1FE0, 0x1FEC, L, Script::Greek},
    {0x1FF2, 0x1FFC, L, Script::Greek},
    {0x20D0, 0x20FF, M, Script::Other},
    {0x2C60, 0x2C7F, L, Script::Latin},
    {0x2D00, 0x2D2D, L, Script::Georgian},
    {0x2DE0, 0x2DFF, M, Script::Cyrillic},
    {0x3041, 0x3096, L, Script::Kana},
    {0x3099, 0x309A, M, Script::Kana},
    {0x309D, 0x309F, L, Script::Kana},
    {0x30A1, 0x30FA, L, Script::Kana},
    {0x30FC, 0x30FF, L, Script::Kana},
    {0x3131, 0x318E, L, Script::Hangul},
    {0x3400, 0x4DBF, L, Script::Han},
    {0x4E00, 0x9FFF, L, Script::Han},
    {0xA640, 0xA66D, L, Script::Cyrillic},
    {0xA66F, 0xA67D, M, Script::Cyrillic},
    {0xA67F, 0xA69D, L, Script::Cyrillic},
    {0xA69E, 0xA69F, M, Script::Cyrillic},
    {0xA722, 0xA7FF, L, Script::Latin},
    {0xAB30, 0xAB5A, L, Script::Latin},
    {0xAB5C, 0xAB69, L, Script::Latin},
    {0xAC00, 0xD7A3, L, Script::Hangul},
    {0xF900, 0xFAFF, L, Script::Han},
    {0xFB00, 0xFB06, L, Script::Latin},
    {0xFB13, 0xFB17, L, Script::Armenian},
    {0xFB1D, 0xFB4F, L, Script::Hebrew},
    {0xFB50, 0xFDFB, L, Script::Arabic},
    {0xFE00, 0xFE0F, M, Script::Other},
    {0xFE20, 0xFE2F, M, Script::Other},
    {0xFE70, 0xFEFC, L, Script::Arabic},
    {0xFF10, 0xFF19, D, Script::Latin},
    {0xFF21, 0xFF3A, L, Script::Latin},
    {0xFF41, 0xFF5A, L, Script::Latin},
    {0xFF66, 0xFF9D, L, Script::Kana},
    {0xFFA0, 0xFFDC, L, Script::Hangul},
    {0x20000, 0x3134F, L, Script::Han},
    {0xE0100, 0xE01EF, M, Script::Other},
};

// The Indic blocks from Devanagari to Sinhala, 128 code points each, in
// this order of scripts; within each, the marks, digits and the dandas sit
// at the same offsets.
const Script kIndic[] = {Script::Devanagari, Script::Bengali, Script::Gurmukhi, Script::Gujarati,
                         Script::Oriya,      Script::Tamil,   Script::Telugu,   Script::Kannada,
                         Script::Malayalam,  Script::Sinhala};

// Takes the offset of a code point in its block of 128. U+0915 has offset 0x15 and is a letter,
// U+093F has 0x3F and is a mark, U+0967 has 0x67 and is a digit. The dandas at 0x64 and 0x65 are
// punctuation and so end a word.
CharKind IndicKind(unsigned offset) {
    if (offset <= 0x03 || (offset >= 0x3A && offset <= 0x4F) ||
        (offset >= 0x51 && offset <= 0x57) || offset == 0x62 || offset == 0x63)
        return M;
    if (offset == 0x64 || offset == 0x65)
        return CharKind::Other;
    if (offset >= 0x66 && offset <= 0x6F)
        return D;
    return L;
}

// A binary search that relies on the blocks being sorted and not overlapping. upper_bound finds
// the first block that starts after c, so only the one before it can hold c. For U+00D7 that is
// the block from U+00C0 to U+00D6, which ends too early, and the result is null.
const Block* FindBlock(char32_t c) {
    const auto after = std::upper_bound(std::begin(kBlocks), std::end(kBlocks), c,
                                        [](char32_t v, const Block& b) { return v < b.first; });
    // The character lies before the first block, and there is no earlier element for std::prev to
    // step to.
    if (after == std::begin(kBlocks))
        return nullptr;
    const Block* const block = std::prev(after);
    return c <= block->last ? block : nullptr;
}

// These characters bound the runs that EachWord, RunStart and RunEnd work on, so all three must go
// by this one test. Line breaks and no-break spaces are among them, and no word or address reaches
// across one.
bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Both the typewriter apostrophe and the typographic one, U+2019, so "don't" is one word in either
// spelling.
bool IsApostrophe(char32_t c) {
    return c == u'\'' || c == 0x2019;
}

// The zero-width joiners, which belong to a word only between its letters.
bool IsJoiner(char32_t c) {
    return c == 0x200C || c == 0x200D;
}

// The code point at i and its length in units; an unpaired surrogate stands
// for itself, as the edit shows it, and is no letter.
char32_t At(std::u16string_view text, size_t i, size_t& length) {
    const char16_t unit = text[i];
    // i must be inside the text; the unit after it is read only once it is known to exist.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        length = 2;
        // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
        // 0x1F600.
        return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    // The length is 1 or 2 and never 0, so a loop that adds it moves on each time.
    length = 1;
    return unit;
}

// The second text must be in lower case, as only the first one is lowered.
bool StartsWithNoCase(std::u16string_view text, std::string_view ascii) {
    if (text.size() < ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i) {
        const char16_t unit = text[i];
        // std::tolower is defined only for values that fit an unsigned char, so units from 0x80 up
        // are compared as they are.
        const char16_t lower = unit < 0x80 ? static_cast<char16_t>(std::tolower(unit)) : unit;
        if (lower != static_cast<unsigned char>(ascii[i]))
            return false;
    }
    return true;
}

bool IsAsciiAlnum(char16_t unit) {
    // The range test comes first and keeps larger units away from std::isalnum, which is not
    // defined for them.
    return unit < 0x80 && std::isalnum(unit);
}

// A run of non-space characters that is a web or e-mail address: a scheme
// ("https://", "mailto:"), a name starting "www.", or a name with an @ and a
// dot after it.
bool IsAddress(std::u16string_view chunk) {
    size_t start = 0;
    while (start < chunk.size() && !IsAsciiAlnum(chunk[start]))
        ++start;
    const std::u16string_view from = chunk.substr(start);
    if (StartsWithNoCase(from, "www.") || StartsWithNoCase(from, "mailto:"))
        return true;
    // Looked for anywhere in the rest of the run, so any scheme counts, and so does text joined on
    // in front of one.
    if (from.find(u"://") != std::u16string_view::npos)
        return true;
    const size_t at = from.find(u'@');
    // The character before the @ has to be an ASCII letter or digit; a bare "@name" is no address,
    // and its letters are checked like other words.
    if (at == std::u16string_view::npos || at == 0 || !IsAsciiAlnum(from[at - 1]))
        return false;
    const size_t dot = from.find(u'.', at + 1);
    // There must be something between the @ and the dot, and a letter or digit after the dot.
    // "me@home" has no dot, and "me@home." has nothing after it, so neither is an address.
    return dot != std::u16string_view::npos && dot > at + 1 && dot + 1 < from.size() &&
           IsAsciiAlnum(from[dot + 1]);
}

// What a found word is, for the decision to check it.
struct WordFacts {
    // Gathered over the whole word by EachWord before it decides, since one character anywhere can
    // rule the word out.
    bool digit = false;
    // Set by a single letter whose script is not in the dictionary's set.
    bool uncovered = false;
    size_t letters = 0;
    // Letters that the lower-case function changes; those of scripts without case never count.
    size_t capitals = 0;
};

// Calls found(range) for each word to check in [begin, end) of the text,
// where begin and end are the bounds of runs of non-space characters.
template <typename Found>
void EachWord(std::u16string_view text, size_t begin, size_t end, ScriptSet scripts,
              LowerCase lower, Found&& found) {
    // With bounds inside a run, an address or a tag would be judged by a piece of itself. RunStart
    // and RunEnd supply bounds that avoid this.
    size_t i = begin;
    while (i < end) {
        size_t length = 0;
        char32_t c = At(text, i, length);
        if (IsSpace(c)) {
            i += length;
            continue;
        }
        // One run of non-space characters.
        size_t chunkEnd = i;
        // Finds the end of the run first, because whether it is an address can only be told from
        // the whole of it.
        while (chunkEnd < end) {
            size_t n = 0;
            if (IsSpace(At(text, chunkEnd, n)))
                break;
            chunkEnd += n;
        }
        // The run is skipped entire, so the parts of an address never reach the dictionary one by
        // one.
        if (IsAddress(text.substr(i, chunkEnd - i))) {
            i = chunkEnd;
            continue;
        }
        // Starts afresh with each run, so a tag ends at the latest at the next space.
        bool inTag = false;
        while (i < chunkEnd) {
            c = At(text, i, length);
            const CharKind kind = KindOf(c);
            // In "#spell_check" both words are left out, since the underscore lets the tag go on.
            // In "#one/two" the slash ends it, and "two" is checked.
            if (c == u'#') {
                inTag = true;
                i += length;
                continue;
            }
            if (kind != CharKind::Letter && kind != CharKind::Digit) {
                // A tag's name goes on over these.
                if (!(inTag && (c == u'_' || c == u'-' || kind == CharKind::Mark)))
                    inTag = false;
                // Passes over what cannot begin a word: punctuation, symbols, and a mark with no
                // letter before it.
                i += length;
                continue;
            }
            // A word: letters, marks and digits, with apostrophes and
            // joiners only between letters.
            const size_t wordBegin = i;
            WordFacts facts;
            size_t j = i;
            // Moves j to the end of the word while gathering the facts. A hyphen is not let
            // through, so "well-known" is checked as two words.
            while (j < chunkEnd) {
                size_t n = 0;
                const char32_t w = At(text, j, n);
                const CharKind wkind = KindOf(w);
                if (wkind == CharKind::Letter) {
                    ++facts.letters;
                    // A word mixing scripts is left out whole and not cut at the change of script,
                    // as its pieces would be no words.
                    if ((ScriptBit(ScriptOf(w)) & scripts) == 0)
                        facts.uncovered = true;
                    if (lower(w) != w)
                        ++facts.capitals;
                } else if (wkind == CharKind::Digit) {
                    facts.digit = true;
                } else if (wkind != CharKind::Mark) {
                    size_t next = 0;
                    // The sign is taken in only if a letter follows within the run: "don't" stays
                    // whole, while "dogs'" ends before its apostrophe. The letter itself is
                    // counted on the next turn.
                    if ((IsApostrophe(w) || IsJoiner(w)) && j + n < chunkEnd &&
                        KindOf(At(text, j + n, next)) == CharKind::Letter && j > wordBegin) {
                        j += n;
                        continue;
                    }
                    break;
                }
                j += n;
            }
            // "NATO" has four capitals in four letters and is passed over; "NATOs" has four in
            // five and is checked. A single capital such as "I" is checked too, since one letter
            // cannot tell an abbreviation.
            const bool allCapitals = facts.letters >= 2 && facts.capitals == facts.letters;
            // The length is measured in UTF-16 units and includes marks, apostrophes and joiners.
            if (!inTag && !facts.digit && !facts.uncovered && facts.letters > 0 && !allCapitals &&
                j - wordBegin <= kLongestWord)
                found(TextRange{wordBegin, j});
            // The word holds at least the letter or digit it began with, so the walk always moves
            // on, whether or not the word was reported.
            i = j;
        }
    }
}

// The start of the run of non-space characters that holds the position.
size_t RunStart(std::u16string_view text, size_t position) {
    // A position past the end is taken as the end. In "go on", position 4 leads back to 3, where
    // the space before it stops the walk.
    size_t i = std::min(position, text.size());
    while (i > 0) {
        size_t length = 0;
        // Going backwards, a low surrogate with a high one before it is stepped over together with
        // it, so the start never falls between the halves of a pair.
        const size_t previous = i >= 2 && text[i - 1] >= 0xDC00 && text[i - 1] <= 0xDFFF &&
                                        text[i - 2] >= 0xD800 && text[i - 2] <= 0xDBFF
                                    ? i - 2
                                    : i - 1;
        if (IsSpace(At(text, previous, length)))
            break;
        i = previous;
    }
    return i;
}

// The counterpart of RunStart. At a space it returns the position itself, so a caret right behind
// a word gets a run that ends there and still holds the word.
size_t RunEnd(std::u16string_view text, size_t position) {
    size_t i = std::min(position, text.size());
    while (i < text.size()) {
        size_t length = 0;
        if (IsSpace(At(text, i, length)))
            break;
        i += length;
    }
    return i;
}

} // namespace

CharKind KindOf(char32_t c) {
    // ASCII has no rows in the table, so it must be answered here; without this its letters and
    // digits would come out as Other.
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return L;
        return c >= u'0' && c <= u'9' ? D : CharKind::Other;
    }
    // Tested before the table, which has no rows for this range. The blocks start at multiples of
    // 0x80, so the low seven bits are the offset IndicKind expects.
    if (c >= 0x0900 && c <= 0x0DFF)
        return IndicKind(static_cast<unsigned>(c & 0x7F));
    const Block* const block = FindBlock(c);
    return block ? block->kind : CharKind::Other;
}

// ASCII digits give Other while full-width digits give Latin, so the answer is of use for letters,
// which are what EachWord asks about.
Script ScriptOf(char32_t c) {
    if (c < 0x80)
        return KindOf(c) == L ? Script::Latin : Script::Other;
    if (c >= 0x0900 && c <= 0x0DFF)
        return kIndic[(c - 0x0900) / 0x80];
    const Block* const block = FindBlock(c);
    return block ? block->script : Script::Other;
}

// A script subtag outranks the language: "sr" is Cyrillic, but "sr-Latn-RS" gives "latn" and so
// Latin. The tag may use hyphens or underscores, in any case.
ScriptSet ScriptsOfLanguage(std::string_view tag) {
    // The language subtag and, where one is given, the script subtag.
    std::string language;
    std::string script;
    size_t start = 0;
    // After the first part, only the first subtag of four characters is kept, as the script;
    // regions and variants of other lengths have no say.
    for (int part = 0; start <= tag.size(); ++part) {
        size_t stop = tag.find_first_of("-_", start);
        if (stop == std::string_view::npos)
            stop = tag.size();
        std::string subtag(tag.substr(start, stop - start));
        for (char& ch : subtag)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (part == 0)
            language = subtag;
        else if (subtag.size() == 4 && script.empty())
            script = subtag;
        start = stop + 1;
    }
    struct Named {
        const char* name;
        ScriptSet scripts;
    };
    static const Named kScriptSubtags[] = {
        {"latn", ScriptBit(Script::Latin)},    {"cyrl", ScriptBit(Script::Cyrillic)},
        {"grek", ScriptBit(Script::Greek)},    {"arab", ScriptBit(Script::Arabic)},
        {"hebr", ScriptBit(Script::Hebrew)},   {"deva", ScriptBit(Script::Devanagari)},
        {"geor", ScriptBit(Script::Georgian)}, {"armn", ScriptBit(Script::Armenian)},
    };
    // A script subtag not listed here is no failure; the language decides then. "zh-Hans" finds no
    // "hans" and gets Han through "zh".
    for (const Named& named : kScriptSubtags)
        if (script == named.name)
            return named.scripts;
    // Lists the languages that are not simply Latin. Japanese has two scripts in its set, because
    // a word may mix kana and Han and each of its letters must be covered.
    static const Named kLanguages[] = {
        {"ru", ScriptBit(Script::Cyrillic)},
        {"uk", ScriptBit(Script::Cyrillic)},
        {"be", ScriptBit(Script::Cyrillic)},
        {"bg", ScriptBit(Script::Cyrillic)},
        {"mk", ScriptBit(Script::Cyrillic)},
        {"sr", ScriptBit(Script::Cyrillic)},
        {"kk", ScriptBit(Script::Cyrillic)},
        {"ky", ScriptBit(Script::Cyrillic)},
        {"mn", ScriptBit(Script::Cyrillic)},
        {"tg", ScriptBit(Script::Cyrillic)},
        {"tt", ScriptBit(Script::Cyrillic)},
        {"el", ScriptBit(Script::Greek)},
        {"hy", ScriptBit(Script::Armenian)},
        {"he", ScriptBit(Script::Hebrew)},
        {"yi", ScriptBit(Script::Hebrew)},
        {"ar", ScriptBit(Script::Arabic)},
        {"fa", ScriptBit(Script::Arabic)},
        {"ur", ScriptBit(Script::Arabic)},
        {"ps", ScriptBit(Script::Arabic)},
        {"ug", ScriptBit(Script::Arabic)},
        {"hi", ScriptBit(Script::Devanagari)},
        {"mr", ScriptBit(Script::Devanagari)},
        {"ne", ScriptBit(Script::Devanagari)},
        {"sa", ScriptBit(Script::Devanagari)},
        {"bn", ScriptBit(Script::Bengali)},
        {"as", ScriptBit(Script::Bengali)},
        {"pa", ScriptBit(Script::Gurmukhi)},
        {"gu", ScriptBit(Script::Gujarati)},
        {"or", ScriptBit(Script::Oriya)},
        {"ta", ScriptBit(Script::Tamil)},
        {"te", ScriptBit(Script::Telugu)},
        {"kn", ScriptBit(Script::Kannada)},
        {"ml", ScriptBit(Script::Malayalam)},
        {"si", ScriptBit(Script::Sinhala)},
        {"th", ScriptBit(Script::Thai)},
        {"lo", ScriptBit(Script::Lao)},
        {"bo", ScriptBit(Script::Tibetan)},
        {"my", ScriptBit(Script::Myanmar)},
        {"ka", ScriptBit(Script::Georgian)},
        {"ko", ScriptBit(Script::Hangul)},
        {"am", ScriptBit(Script::Ethiopic)},
        {"ti", ScriptBit(Script::Ethiopic)},
        {"km", ScriptBit(Script::Khmer)},
        {"dv", ScriptBit(Script::Thaana)},
        {"syr", ScriptBit(Script::Syriac)},
        {"zh", ScriptBit(Script::Han)},
        {"ja", ScriptBit(Script::Kana) | ScriptBit(Script::Han)},
    };
    for (const Named& named : kLanguages)
        if (language == named.name)
            return named.scripts;
    // A language not listed counts as Latin, and so does an empty tag. A new language in another
    // script needs an entry above, or its words are passed over as uncovered unless other scripts
    // are added to the set.
    return ScriptBit(Script::Latin);
}

// Looks at more than was asked for, since a word or an address cut by the edge of the range must
// be judged whole, and then gives back only the words that overlap the range.
std::vector<TextRange> WordsToCheck(std::u16string_view text, size_t from, size_t to,
                                    ScriptSet scripts, LowerCase lower) {
    std::vector<TextRange> words;
    from = std::min(from, text.size());
    // Keeps to from falling below from, so a reversed range becomes an empty one.
    to = std::max(from, std::min(to, text.size()));
    EachWord(text, RunStart(text, from), RunEnd(text, to), scripts, lower,
             [&](const TextRange& word) {
                 // Words that only touch the range are left out: in "one two" with from at 3,
                 // "one" ends at 3 and is not given.
                 if (word.end > from && word.begin < to)
                     words.push_back(word);
             });
    return words;
}

TextRange WordToCheckAt(std::u16string_view text, size_t position, ScriptSet scripts,
                        LowerCase lower) {
    TextRange at;
    position = std::min(position, text.size());
    EachWord(text, RunStart(text, position), RunEnd(text, position), scripts, lower,
             [&](const TextRange& word) {
                 // Both ends count here, unlike in WordsToCheck, so a caret just before or just
                 // behind a word finds it. At most one word matches, since two words have at least
                 // one other character between them.
                 if (word.begin <= position && position <= word.end)
                     at = word;
             });
    return at;
}

} // namespace spelling
