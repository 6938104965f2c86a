// The cost of checking an entry's spelling with Hunspell and Debian's en_US
// dictionary: the visible text of a full entry (4,095 characters, all of it
// shown, as in a tall window) with a cold cache and a warm one, and what a
// keystroke adds: the marks moved from the cache over the visible text and
// the one word the caret left, looked up in the engine. Targets: warm under
// 20 ms, cold under 100 ms, a keystroke under 1 ms. Figures, not a test.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/Utf16.h"
#include "bench/BenchDiary.h"
#include "data/spelling/HunspellEngine.h"
#include "data/spelling/SpellSession.h"

using namespace spelling;

namespace {

const TimedRounds kRounds{21, 2};
const size_t kEntryLength = 4095;
// About what the entry edit shows at 96 DPI: 23 lines of 35 characters.
const size_t kShownLength = 800;

char32_t AsciiLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// Sentences of a diary up to the length in UTF-16 units, each word another
// of the dictionary's (so a cold cache asks the engine every one), one in
// nine misspelt by two letters swapped, and a number, a tag and an address
// among them.
std::u16string MakeEntry(size_t length, const std::string& dicBytes) {
    std::vector<std::string> words;
    size_t start = dicBytes.find('\n') + 1;
    for (size_t line = 0; start < dicBytes.size(); ++line) {
        size_t stop = dicBytes.find('\n', start);
        if (stop == std::string::npos)
            stop = dicBytes.size();
        const std::string word = dicBytes.substr(start, dicBytes.find('/', start) < stop
                                                            ? dicBytes.find('/', start) - start
                                                            : stop - start);
        if (line % 97 == 0 && word.size() > 3 && word[0] >= 'a' && word[0] <= 'z')
            words.push_back(word);
        start = stop + 1;
    }
    static const char* const kOthers[] = {"10:30", "#walk", "www.example.com", "NASA"};
    std::u16string text;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = i % 13 == 12 ? kOthers[i % 4] : words[i];
        if (i % 9 == 4)
            std::swap(word[1], word[2]);
        std::u16string units = utf16::FromUtf8(word) + (i % 12 == 11 ? u".\r\n" : u" ");
        if (text.size() + units.size() > length)
            break;
        text += units;
    }
    text.resize(length, u'x');
    return text;
}

} // namespace

int main() {
    const std::string folder = HUNSPELL_DICTIONARY_DIR "/";
    const DictionaryPair pair{"en-US", folder + "en_US.aff", folder + "en_US.dic"};
    std::string why;
    const Clock::time_point loadStart = Clock::now();
    std::unique_ptr<SpellDictionary> dictionary =
        OpenHunspellDictionary(pair, PlainDictionaryIo(), &why);
    const double load = Seconds(loadStart);
    if (!dictionary) {
        std::fprintf(stderr, "spelling_bench: %s: %s\n", pair.aff.c_str(), why.c_str());
        return 1;
    }
    SpellSession session(AsciiLower);
    session.Use(std::move(dictionary));
    const std::u16string entry = MakeEntry(kEntryLength, ReadWholeFile(pair.dic));

    size_t marked = 0;
    const double cold = MedianSeconds(
        kRounds, [&] { session.Forget(); },
        [&] {
            marked = session.Misspelt(entry, 0, entry.size(), SpellSession::Lookup::All).size();
        });
    const double warm = MedianSeconds(kRounds, [&] {
        marked = session.Misspelt(entry, 0, entry.size(), SpellSession::Lookup::All).size();
    });

    // A keystroke: the marks of the shown text moved from the cache, and the
    // word the caret just left asked of the engine (a new one each time).
    int fresh = 0;
    const auto keystroke = [&](size_t shown) {
        return MedianSeconds(kRounds, [&] {
            session.Misspelt(entry, 0, shown, SpellSession::Lookup::CachedOnly, shown);
            const std::u16string left = u"wonderfull" + utf16::FromUtf8(std::to_string(++fresh));
            session.IsCorrect(std::u16string_view(left).substr(0, 10 + (fresh % 3)));
            session.MisspeltAt(entry, shown / 2);
        });
    };
    const double keyShown = keystroke(kShownLength);
    const double keyWhole = keystroke(entry.size());

    std::printf("Spelling with Hunspell en_US (median of %d rounds)\n", kRounds.timed);
    std::printf(
        "  opening the dictionary:                    %8.1f ms (once, at the first check)\n",
        load * 1e3);
    std::printf("  a full entry's visible text (%zu units, %zu misspelt words):\n", entry.size(),
                marked);
    std::printf("    cold cache:                              %8.2f ms (target < 100 ms)\n",
                cold * 1e3);
    std::printf("    warm cache:                              %8.2f ms (target < 20 ms)\n",
                warm * 1e3);
    std::printf("  a keystroke's spelling, %4zu units shown:   %8.1f us (target < 1000 us)\n",
                kShownLength, keyShown * 1e6);
    std::printf("  a keystroke's spelling, all %zu shown:    %8.1f us (target < 1000 us)\n",
                entry.size(), keyWhole * 1e6);
    return 0;
}
