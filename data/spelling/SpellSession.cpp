/*
 * Keeps the verdicts on words between a text being edited and a dictionary, so that a word is
 * looked up once and then answered from memory. WordsToCheck and WordToCheckAt decide which ranges
 * of the UTF-16 text are words to judge, and the session turns a word into UTF-8 only when it asks
 * the dictionary. Ignored words are held apart from the cached verdicts and outrank them. Without
 * a dictionary nothing is misspelt.
 */
#include "data/spelling/SpellSession.h"

#include <algorithm>
#include <cctype>

#include "base/Utf16.h"

namespace spelling {

namespace {

// Tags compare as the same whatever their case and separators.
std::string TagKey(std::string_view tag) {
    std::string key;
    // "en_US" and "EN-us" both become "en-us".
    for (const char c : tag)
        key += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string PrimaryLanguage(const std::string& key) {
    // Without a hyphen, find gives npos and the whole key is the language.
    return key.substr(0, key.find('-'));
}

} // namespace

std::string ChooseLanguage(const std::string& stored, const std::string& userLanguage,
                           const std::vector<SpellLanguage>& languages) {
    if (languages.empty())
        return "";
    const auto exact = [&](const std::string& tag) -> const SpellLanguage* {
        const std::string key = TagKey(tag);
        for (const SpellLanguage& language : languages)
            if (!key.empty() && TagKey(language.tag) == key)
                return &language;
        return nullptr;
    };
    if (const SpellLanguage* found = exact(stored))
        return found->tag;
    if (const SpellLanguage* found = exact(userLanguage))
        return found->tag;
    // For a user of "en-GB" with only "de-DE" and "en-US" at hand, "en" equals "en" and "en-US" is
    // taken.
    const std::string userPrimary = PrimaryLanguage(TagKey(userLanguage));
    if (!userPrimary.empty()) {
        for (const SpellLanguage& language : languages)
            if (PrimaryLanguage(TagKey(language.tag)) == userPrimary)
                return language.tag;
    }
    if (const SpellLanguage* found = exact("en-US"))
        return found->tag;
    return languages.front().tag;
}

void SpellSession::Use(std::unique_ptr<SpellDictionary> dictionary) {
    m_dictionary = std::move(dictionary);
    // The cached verdicts were the former dictionary's.
    m_cache.clear();
}

void SpellSession::Forget() {
    // The maps' memory goes too, not only their entries.
    std::unordered_map<std::u16string, bool>().swap(m_cache);
    std::unordered_set<std::u16string>().swap(m_ignored);
}

ScriptSet SpellSession::Scripts() const {
    return m_dictionary ? m_dictionary->Scripts() : 0;
}

bool SpellSession::IsCorrect(std::u16string_view word) {
    if (!m_dictionary)
        return true;
    const std::u16string key(word);
    // Asked before the cache, which may still hold a false verdict from before the word was
    // ignored.
    if (m_ignored.count(key) != 0)
        return true;
    const auto cached = m_cache.find(key);
    if (cached != m_cache.end())
        return cached->second;
    const bool correct = m_dictionary->IsCorrect(utf16::ToUtf8(word));
    m_cache.emplace(key, correct);
    return correct;
}

std::vector<TextRange> SpellSession::Misspelt(std::u16string_view text, size_t from, size_t to,
                                              Lookup lookup, size_t skip) {
    std::vector<TextRange> misspelt;
    if (!m_dictionary)
        return misspelt;
    std::u16string key;
    for (const TextRange& word : WordsToCheck(text, from, to, Scripts(), m_lower)) {
        // The end counts as inside, so a word is left out while the caret stands right behind its
        // last letter.
        if (skip != std::u16string_view::npos && word.begin <= skip && skip <= word.end)
            continue;
        const std::u16string_view units = text.substr(word.begin, word.end - word.begin);
        if (lookup == Lookup::CachedOnly) {
            key.assign(units);
            const auto cached = m_cache.find(key);
            // Never asks the dictionary: a word is marked only if it is cached as wrong and not
            // ignored.
            if (cached == m_cache.end() || cached->second || m_ignored.count(key) != 0)
                continue;
            misspelt.push_back(word);
            continue;
        }
        if (!IsCorrect(units))
            misspelt.push_back(word);
    }
    return misspelt;
}

TextRange SpellSession::MisspeltAt(std::u16string_view text, size_t position) {
    if (!m_dictionary)
        return {};
    const TextRange word = WordToCheckAt(text, position, Scripts(), m_lower);
    if (word.begin == word.end || IsCorrect(text.substr(word.begin, word.end - word.begin)))
        return {};
    return word;
}

std::vector<std::string> SpellSession::Suggestions(std::u16string_view word) {
    if (!m_dictionary)
        return {};
    std::vector<std::string> found = m_dictionary->Suggest(utf16::ToUtf8(word));
    // Cutting the end off keeps the best ones, as suggestions come best first.
    if (found.size() > kMostSuggestions)
        found.resize(kMostSuggestions);
    return found;
}

void SpellSession::Ignore(std::u16string_view word) {
    m_ignored.emplace(word);
}

void SpellSession::AddToDictionary(std::u16string_view word) {
    if (!m_dictionary)
        return;
    m_dictionary->Add(utf16::ToUtf8(word));
    // Assigned and not emplaced, because the word is usually cached as wrong by now and emplace
    // would leave that verdict.
    m_cache[std::u16string(word)] = true;
}

} // namespace spelling
