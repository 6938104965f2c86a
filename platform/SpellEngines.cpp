/*
 * Finds a spelling engine on this system and gives Hunspell what it needs from Windows.
 * OpenSpellEngine tries the Windows spell checker first and turns to Hunspell over the pairs in
 * the dictionary folder when that gives no language. Hunspell then works through the callbacks of
 * WindowsDictionaryIo, which read files, supply code pages and load or keep user words. Those
 * words lie in one text file per language tag, a word to a line.
 */
#include "platform/SpellEngines.h"

#include <windows.h>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Seams.h"
#include "platform/SystemCodePage.h"
#include "platform/WideText.h"
#include "platform/WindowsSpellEngine.h"

namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    FileSource file(CString(path.c_str()));
    if (!file.IsOpen())
        return false;
    // Cleared only once the file is open, so a failed open leaves bytes as the caller had it.
    bytes.clear();
    char chunk[64 * 1024];
    for (;;) {
        const size_t got = file.Read(chunk, sizeof chunk);
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return true;
}

std::string UserWordsFile(const std::string& tag) {
    const std::string folder = AfxUserWordsFolder();
    return folder.empty() ? "" : folder + "\\" + tag + ".txt";
}

std::vector<std::string> UserWords(const std::string& tag) {
    std::vector<std::string> words;
    std::string bytes;
    const std::string file = UserWordsFile(tag);
    if (file.empty() || !ReadWholeFile(file, bytes))
        return words;
    // A UTF-8 byte order mark is skipped, or it would become part of the first word. A file
    // shorter than three bytes compares unequal and starts at 0.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        size_t stop = bytes.find('\n', start);
        if (stop == std::string::npos)
            stop = bytes.size();
        std::string word = bytes.substr(start, stop - start);
        // Lines may end in CR LF or LF alone, and blank lines give no word: "a\r\n\r\nb" gives "a"
        // and "b".
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        if (!word.empty())
            words.push_back(word);
        start = stop + 1;
    }
    return words;
}

void KeepUserWord(const std::string& tag, const std::string& word) {
    const std::string file = UserWordsFile(tag);
    if (file.empty())
        return;
    std::string bytes;
    ReadWholeFile(file, bytes);
    // A last line left open is closed first; otherwise "foo" and the new word "bar" would read
    // back as "foobar".
    if (!bytes.empty() && bytes.back() != '\n')
        bytes += "\r\n";
    bytes += word + "\r\n";
    MakeFolder(CString(AfxUserWordsFolder().c_str()));
    WriteFileSafely(CString(file.c_str()), bytes);
}

} // namespace

spelling::DictionaryIo WindowsDictionaryIo() {
    spelling::DictionaryIo io;
    io.read = ReadWholeFile;
    // Hunspell opens "\\?\" names as wide ones, from UTF-8.
    io.enginePath = [](const std::string& path) {
        // Windows takes a name behind this prefix literally, without resolving relative parts, so
        // the path is made full first.
        return "\\\\?\\" + std::string(FullPathOf(CString(path.c_str())).Str());
    };
    io.codePage = [](unsigned codePage) -> std::unique_ptr<CodePage> {
        if (!::IsValidCodePage(codePage))
            return nullptr;
        return std::make_unique<SystemCodePage>(codePage);
    };
    io.userWords = UserWords;
    io.keepUserWord = KeepUserWord;
    return io;
}

std::unique_ptr<spelling::SpellEngine> OpenSpellEngine(std::string* why) {
    ISpellCheckerFactory* factory = nullptr;
    if (SUCCEEDED(AfxCreateSpellCheckerFactory(&factory)) && factory) {
        auto engine = std::make_unique<WindowsSpellEngine>(factory);
        // The engine took its own reference in its constructor, so this gives up only the one from
        // the creating call.
        factory->Release();
        // An engine without languages is dropped here, and the search goes on to Hunspell.
        if (!engine->Languages().empty())
            return engine;
    }
    const std::string folder = AfxDictionaryFolder();
    std::vector<std::string> names;
    for (const FolderFile& file : FilesInFolder(CString(folder.c_str())))
        names.push_back(file.name);
    std::vector<spelling::DictionaryPair> pairs = spelling::DictionaryPairs(folder + "\\", names);
    if (pairs.empty()) {
        if (why)
            *why = "No Spelling Dictionary Is Installed: Windows Has None, And " + folder +
                   " Holds No .aff And .dic Pair";
        return nullptr;
    }
    return std::make_unique<spelling::HunspellEngine>(std::move(pairs), WindowsDictionaryIo());
}

std::string UserLanguageTag() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0)
        return "";
    return Utf8FromWide(name);
}

std::string LanguageDisplayName(const std::string& tag) {
    wchar_t name[256] = L"";
    if (::GetLocaleInfoEx(WideFromUtf8(tag).c_str(), LOCALE_SLOCALIZEDDISPLAYNAME, name, 256) == 0)
        return "";
    return Utf8FromWide(name);
}
