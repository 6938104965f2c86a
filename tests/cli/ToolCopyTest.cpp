// tmb on the recovery copies the window writes now: past the header, the
// base of the next merge opens the stream, plain or protected, and the
// commands read the diary behind it; a damaged base is told as such.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/ByteStreams.h"
#include "base/CodePage.h"
#include "cli/ToolCommands.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "data/copies/RecoveryCopy.h"

namespace {

// One entry for 5 March 2002 with the text "Hi", each field closed by the byte 0x80. The literal
// is split because a hex escape takes in every hex digit that follows: "\x805" would be read as a
// single escape.
const std::string kPlain = "1\x80"
                           "5\x80"
                           "3\x80"
                           "2002\x80"
                           "Hi\x80";

// The return type must be void for ASSERT_NE. A failure there leaves only this helper; the calling
// test is marked as failed but runs on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A marker instead of a failure, so that a case can expect that no output file was written.
    if (!file)
        return "(none)";
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// The values are fixed, so a fresh call gives the same size and time as the header already written
// into a copy. The expected messages rely on that.
RecoveryHeader Header() {
    RecoveryHeader header;
    header.path = "C:\\Users\\me\\My Diary.tmb";
    header.stampKnown = true;
    header.stampSize = kPlain.size();
    header.copyTime = 133780000000000000ull;
    return header;
}

// The base of the file the changes were typed over: 5 March as it was.
std::string BaseBytes() {
    DiaryBase base;
    // The same date as the entry in kPlain but with another text, so the base differs from the
    // diary that follows it.
    EXPECT_TRUE(base.Restore(ProcessHashKey(), {{5, 3, 2002, HashRecordText("Hello")}}));
    std::string bytes;
    StringSink sink(bytes);
    EXPECT_TRUE(WriteRecoveryBase(sink, &base));
    return bytes;
}

// The copy as the window writes it, its stream under the key when given.
std::string Copy(const std::string& stream, const protect::DiaryKey* key) {
    // The header stands unprotected at the front in both forms. With a key, only the stream behind
    // it goes through the ProtectedSink, which is given the header as well.
    const std::string header = RecoveryHeaderBytes(Header());
    if (!key)
        return header + stream;
    std::string bytes = header;
    StringSink inner(bytes);
    protect::ProtectedSink sink(inner, *key, header);
    // Finish has to come after the last write and is skipped when the write fails; either failure
    // is reported here.
    EXPECT_TRUE(sink.Write(stream) && sink.Finish());
    return bytes;
}

// Gives each test its own folder with a password file, and a key made from the same password, so
// that a copy protected with m_key can be opened by a command that reads pw.txt.
class ToolOnCopies : public ::testing::Test {
protected:
    void SetUp() override {
        // An array rather than a pointer to a literal, since mkdtemp writes the final name over
        // the X's.
        char name[] = "/tmp/tmb-copies-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_folder = name;
        // The file ends in a newline that the key's password lacks, so the protected cases pass
        // only if the command leaves it out.
        WriteFile(Path("pw.txt"), "correct horse\n");
        m_key = protect::DiaryKey::Create("correct horse", {1, 8192});
        ASSERT_TRUE(m_key);
    }
    void TearDown() override {
        // rmdir removes only an empty folder, so a file that a new test creates must be added to
        // this list. Unlinking one that is not there does no harm.
        for (const char* name : {"pw.txt", "copy.tmbr", "out.tmb"})
            unlink(Path(name).c_str());
        rmdir(m_folder.c_str());
    }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    std::string m_folder;
    std::unique_ptr<protect::DiaryKey> m_key;
};

TEST_F(ToolOnCopies, TheDiaryIsReadPastTheBase) {
    const CodePage1252 codePage;
    const std::string copy = Path("copy.tmbr"), out = Path("out.tmb");
    const KeyFiles pw{Path("pw.txt"), "", "", ""};
    const std::string base = BaseBytes();
    // A damaged base: one byte of its hash changed, in a stream that
    // authenticates, as only a faulty writer could leave it.
    std::string badHash = base;
    // Flipping a bit is sure to change the byte, whatever value the hash ends in.
    badHash.back() = static_cast<char>(badHash.back() ^ 1);
    const std::string named = copy + ": a recovery copy of \"C:\\Users\\me\\My Diary.tmb\" made " +
                              FormatUtcFileTime(Header().copyTime);
    // Where the diary begins in a copy, counted from the copy's first byte: the header's size plus
    // the size of the base.
    const std::string diaryStart = std::to_string(RecoveryHeaderSize(Header()) + base.size());
    const std::string protectedCopy = Copy(base + kPlain, m_key.get());
    struct Case {
        const char* name;
        std::string file;
        // Kept as a call for later, because the loop must write the copy before the command runs.
        std::function<int()> run;
        int code;
        std::string said;  // all of standard output and error
        std::string wrote; // OUT, or "(none)"
    };
    // The cuts depend on the sizes of the data. Six bytes of kPlain hold the three fields before
    // the year, so the year is what the reader misses; 30 bytes must stay fewer than the whole
    // base, or the cut would no longer fall inside it.
    const Case cases[] = {
        {"plain, checked", Copy(base + kPlain, nullptr),
         [&] { return CheckCommand(copy, {}, codePage); }, kExitOk,
         named + ": sound: 1 entry, no to-do list, no alarm\n", "(none)"},
        {"plain, its diary cut", Copy(base + kPlain.substr(0, 6), nullptr),
         [&] { return CheckCommand(copy, {}, codePage); }, kExitFound,
         named + ": damaged at byte " +
             std::to_string(RecoveryHeaderSize(Header()) + base.size() + 6) +
             ", record 1 of 1: expected the year (a number), found the end of the file "
             "(counted from the copy's first byte; its diary begins at byte " +
             diaryStart + ")\n",
         "(none)"},
        {"plain, cut inside the base", Copy(base.substr(0, 30), nullptr),
         [&] { return CheckCommand(copy, {}, codePage); }, kExitFound,
         copy + ": a recovery copy with a damaged header: the file ends inside the base of the "
                "merge\n",
         "(none)"},
        {"protected, decrypted", protectedCopy,
         [&] { return DecryptCommand(copy, out, pw, codePage); }, kExitOk,
         "tmb: wrote " + out + " without a password: whoever can read it reads the diary\n",
         kPlain},
        {"protected, its base damaged", Copy(badHash + kPlain, m_key.get()),
         [&] { return CheckCommand(copy, pw, codePage); }, kExitFound,
         copy + ": a recovery copy with a damaged header: the base of the merge does not match "
                "its hash\n",
         "(none)"},
    };
    for (const Case& c : cases) {
        // The checks below do not stop the loop, so this tells which case a failure belongs to.
        SCOPED_TRACE(c.name);
        WriteFile(copy, c.file);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = c.run();
        // Standard output comes first in the joined text, even if the command wrote to standard
        // error before it.
        const std::string said =
            ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(ReadFile(out), c.wrote);
        // Removed after each case, or the output of the decrypting case would still be there when
        // the next one expects "(none)".
        unlink(out.c_str());
    }
}

} // namespace
