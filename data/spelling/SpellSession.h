// The spelling of the text being typed, for one session of the window: each
// word's verdict cached for the session, the words the user ignored, and
// the misspelt ranges of the part of the text that is shown. It never
// changes the text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/spelling/SpellEngine.h"
#include "data/spelling/SpellWords.h"

namespace spelling {

class SpellSession {
public:
    explicit SpellSession(LowerCase lower) : m_lower(lower) {}

    // The dictionary to check with (null: none); what was cached and
    // ignored under another language goes.
    void Use(std::unique_ptr<SpellDictionary> dictionary);
    bool HasDictionary() const { return m_dictionary != nullptr; }
    // Drops every word it holds: the cache and the ignored words.
    void Forget();

    // Whether unknown words are looked up now or left unmarked until later.
    enum class Lookup { CachedOnly, All };
    // The misspelt words that touch [from, to) of the text, in order. With
    // CachedOnly a word the cache does not hold is not marked. A word that
    // holds the position skip (a word being typed) is left out; npos for
    // none.
    std::vector<TextRange> Misspelt(std::u16string_view text, size_t from, size_t to, Lookup lookup,
                                    size_t skip = std::u16string_view::npos);
    // The misspelt word at the position (in it, or at its end); an empty
    // range when the word there is spelt right or not checked.
    TextRange MisspeltAt(std::u16string_view text, size_t position);
    // The verdict for one word, through the cache.
    bool IsCorrect(std::u16string_view word);
    // At most five right words for it.
    std::vector<std::string> Suggestions(std::u16string_view word);
    // The word counts as right for the rest of the session.
    void Ignore(std::u16string_view word);
    // The word counts as right from now on, in the user's dictionary too.
    void AddToDictionary(std::u16string_view word);

    size_t CachedWords() const { return m_cache.size(); }
    ScriptSet Scripts() const;
    LowerCase Lower() const { return m_lower; }

    static constexpr size_t kMostSuggestions = 5;

private:
    LowerCase m_lower;
    std::unique_ptr<SpellDictionary> m_dictionary;
    std::unordered_map<std::u16string, bool> m_cache;
    std::unordered_set<std::u16string> m_ignored;
};

} // namespace spelling
