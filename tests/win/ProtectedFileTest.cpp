// The protected layout in the Windows build: the cross-built libsodium's key
// derivation, guarded memory and stream, through the core as the window and
// tmb.exe use it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedStream.h"
#include "platform/SystemCodePage.h"

namespace {

// Writes a diary through a protected sink into a string, then reads it back with a second key,
// opened from those bytes and the password, so nothing of the writing key is reused. A damaged
// copy must then fail to read.
TEST(ProtectedFile, ADiaryRoundTripsUnderTheDefaultLimitsAndOpensOnlyWithItsPassword) {
    const SystemCodePage codePage;
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(5, 3, 2002, CString(std::string(70000, 'x') + "\r\nmarker"));
    // The password is UTF-8: C3 A4 is one letter, a with an umlaut, so "pass" below differs from
    // it by that letter alone.
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("p\xC3\xA4ss");
    ASSERT_TRUE(key);

    std::string file;
    StringSink inner(file);
    protect::ProtectedSink sink(inner, *key);
    ASSERT_TRUE(diary.WriteDiary(sink, codePage));
    ASSERT_TRUE(sink.Finish());
    EXPECT_EQ(file.find("marker"), std::string::npos);

    std::unique_ptr<protect::DiaryKey> opened;
    EXPECT_EQ(protect::DiaryKey::Open(file, "pass", opened), protect::OpenResult::WrongPassword);
    ASSERT_EQ(protect::DiaryKey::Open(file, "p\xC3\xA4ss", opened), protect::OpenResult::Opened);
    // Emptied first, so that the text compared below can only come from the file.
    diary.ClearEntries();
    StringSource source(file);
    protect::ProtectedSource decrypted(source, *opened);
    DiaryStream stream(decrypted);
    ASSERT_TRUE(diary.ReadDiary(stream, codePage));
    EXPECT_EQ(diary.GetEntry(5, 3, 2002).Str(), std::string(70000, 'x') + "\r\nmarker");

    // Flips the lowest bit of the last byte. The key is already open, so it is the read that has
    // to notice the damage.
    file.back() = static_cast<char>(file.back() ^ 1);
    StringSource damagedSource(file);
    protect::ProtectedSource damaged(damagedSource, *opened);
    DiaryStream damagedStream(damaged);
    EXPECT_FALSE(diary.ReadDiary(damagedStream, codePage));
    diary.ClearEntries();
}

} // namespace
