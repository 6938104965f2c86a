// A path's folder, stem and extension, as the versions' names, the recovery
// key's file, the export's title and the Windows file work take them.
#include <gtest/gtest.h>

#include "base/PathParts.h"

namespace {

TEST(PathParts, SplitsAtTheLastSeparatorAndTheNamesLastDot) {
    const struct {
        const char* path;
        const char* folder;
        const char* stem;
        const char* extension;
    } rows[] = {
        {"C:\\Diaries\\My Diary.tmb", "C:\\Diaries\\", "My Diary", ".tmb"},
        {"C:\\Diaries/old\\my.old.diary.tmb", "C:\\Diaries/old\\", "my.old.diary", ".tmb"},
        {"/home/me/diary.tmb", "/home/me/", "diary", ".tmb"},
        {"C:\\a.b\\diary", "C:\\a.b\\", "diary", ""},
        {"C:\\a\\.tmb", "C:\\a\\", ".tmb", ""},
        {"C:\\a\\diary.", "C:\\a\\", "diary", "."},
        {"diary.tmb", "", "diary", ".tmb"},
        {"C:\\", "C:\\", "", ""},
        {"", "", "", ""},
    };
    for (const auto& row : rows) {
        const PathParts parts = SplitPath(row.path);
        EXPECT_EQ(parts.folder, row.folder) << row.path;
        EXPECT_EQ(parts.stem, row.stem) << row.path;
        EXPECT_EQ(parts.extension, row.extension) << row.path;
        EXPECT_EQ(parts.folder + parts.Name(), row.path);
    }
}

TEST(PathParts, WideTextsAndBareNamesSplitAlike) {
    const WidePathParts wide =
        SplitPath(std::wstring(L"C:\\\u0394\u03b9\u03ac\u03c1\u03b9\\d.tmb"));
    EXPECT_EQ(wide.folder, L"C:\\\u0394\u03b9\u03ac\u03c1\u03b9\\");
    EXPECT_EQ(wide.Name(), L"d.tmb");
    EXPECT_EQ(wide.extension, L".tmb");

    // A name as a file system that allows a backslash in it gives it.
    const PathParts name = SplitFileName("a\\b.c.tmb");
    EXPECT_EQ(name.folder, "");
    EXPECT_EQ(name.stem, "a\\b.c");
    EXPECT_EQ(name.extension, ".tmb");
    EXPECT_EQ(SplitFileName(".tmb").stem, ".tmb");
}

} // namespace
