// The codec does the C runtime's text-mode translation itself: here its
// bytes are held against what the runtime's own text mode writes and reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/diary/DiaryData.h"
#include "platform/SystemCodePage.h"
#include "tests/win/WinTestUtil.h"

namespace {

// A diary of one entry written the classic way: stdio in text mode.
std::string WriteWithRuntime(const std::string& path, const std::string& text) {
    FILE* const file = std::fopen(path.c_str(), "w");
    if (!file)
        return "cannot open";
    std::fputs("1", file);
    std::fputc(0x80, file);
    for (const char* number : {"5", "3", "2002"}) {
        std::fputs(number, file);
        std::fputc(0x80, file);
    }
    std::fputs(text.c_str(), file);
    std::fputc(0x80, file);
    std::fclose(file);
    return ReadFileBytes(path);
}

// The text field of that diary, read the classic way.
std::string ReadTextWithRuntime(const std::string& path) {
    FILE* const file = std::fopen(path.c_str(), "r");
    if (!file)
        return "cannot open";
    std::string field;
    for (int separators = 0; separators < 4;) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        if (c == 0x80)
            ++separators;
    }
    for (int c = std::fgetc(file); c != EOF && c != 0x80; c = std::fgetc(file))
        field += static_cast<char>(c);
    std::fclose(file);
    return field;
}

TEST(CrtTextMode, CodecBytesEqualTheRuntimesTextMode) {
    const char* const texts[] = {
        "plain", "a\r\nb",   "line\r\n", "\r\n\r\n", "lone\rcr", "trailing cr\r",
        "\r",    "bare\nlf", "\n",       "x\r\r\ny", "cr\r\r",   "mixed\r\n\rend\n",
    };
    TempFolder folder;
    const std::string path = folder.File("crt.tmb");
    for (const char* text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        CDiaryData data;
        data.ResetEntries();
        data.SetEntry(5, 3, 2002, text);
        std::string ours;
        data.WriteDiary(ours, SystemCodePage());
        EXPECT_EQ(ours, WriteWithRuntime(path, text));

        const std::string runtimeText = ReadTextWithRuntime(path);
        DiaryStream stream(ours);
        ASSERT_TRUE(data.ReadDiary(stream, SystemCodePage()));
        EXPECT_EQ(data.GetEntry(5, 3, 2002).Str(), runtimeText);
    }
}

} // namespace
