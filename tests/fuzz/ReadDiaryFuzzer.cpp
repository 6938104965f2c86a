// Feeds arbitrary bytes to the diary reader. Whatever the file says, the list
// keeps its invariants, every text is well-formed UTF-8, what was loaded
// saves and loads back unchanged, the damage check agrees with the reader,
// and every node is freed again by the list's own operations and the
// owner's destruction (the leak check runs after each input).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CodePage.h"
#include "data/DiaryCheck.h"
#include "data/DiaryData.h"
#include "base/Utf8.h"
#include "tests/native/ListInvariants.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void RequireSound(const CDiaryData& diary) {
    const std::string fault = ListFault(diary);
    Require(fault.empty(), fault.c_str());
    for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext)
        Require(utf8::IsValid(node->m_strText.Str()), "a text is not well-formed UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDiaryData diary;
    const CodePage1252 codePage;
    diary.ResetEntries();
    const std::string file(reinterpret_cast<const char*>(data), size);
    // Small chunks of a size that varies with the input put chunk edges
    // inside every kind of field.
    StringSource source(file);
    DiaryStream stream(source, 1 + size % 7);
    DiaryReader reader(stream, codePage);
    const bool complete = diary.ReadDiary(reader);
    Require(complete != reader.Stopped(), "the reader's result and its reader disagree");
    RequireSound(diary);
    // The damage check is stricter than the reader, never more lenient.
    const DiaryCheck check = CheckDiaryFile(file, codePage);
    Require(complete || !check.sound, "the check found a file sound that the reader cannot load");
    Require(check.offset <= size, "the damage lies beyond the file");

    if (complete) {
        std::string saved;
        diary.WriteDiary(saved, codePage);
        // A load over a loaded diary, as the Load command does.
        DiaryStream reread(saved);
        Require(diary.ReadDiary(reread, codePage), "a saved diary did not load");
        RequireSound(diary);
        std::string resaved;
        diary.WriteDiary(resaved, codePage);
        Require(resaved == saved, "a saved diary did not load back unchanged");
        Require(CheckDiaryFile(saved, codePage).sound, "the check found a saved diary damaged");
    }

    diary.ClearEntries();
    Require(g_entryHead.m_pNext && !g_entryHead.m_pNext->m_pNext, "clearing left nodes behind");
    return 0;
}
