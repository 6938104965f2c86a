// tmb's commands on a protected diary when the key derivation fails, as
// Argon2id does when its memory cannot be had: a message and exit code 3,
// never a crash, and no file written.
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
#include "data/protect/ProtectedStream.h"

namespace {

// Five fields, each ended by the byte 0x80. The literal is split after each \x80 because a hex
// escape takes in all hex digits that follow: "\x805" would be read as one escape, not as the end
// byte and a 5.
const std::string kPlain = "1\x80"
                           "5\x80"
                           "3\x80"
                           "2002\x80"
                           "Hi\x80";

int FailingDerivation(unsigned char*, unsigned long long, const char*, unsigned long long,
                      const unsigned char*, unsigned long long, size_t, int) {
    return -1;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Each test starts with a plain file, a password file and a locked file made while key derivation
// still worked; only then is the derivation replaced by the failing one.
class ToolWithoutMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp puts the folder's real name over the X's in place.
        char name[] = "/tmp/tmb-memory-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_folder = name;
        WriteFile(Path("plain.tmb"), kPlain);
        WriteFile(Path("pw.txt"), "correct horse\n");
        const std::unique_ptr<protect::DiaryKey> key =
            protect::DiaryKey::Create("correct horse", {1, 8192});
        ASSERT_TRUE(key);
        std::string locked;
        StringSink inner(locked);
        // The encrypted bytes gather in locked through inner; Finish writes the final chunk, so
        // locked goes to disk only after it.
        protect::ProtectedSink sink(inner, *key);
        ASSERT_TRUE(sink.Write(kPlain) && sink.Finish());
        WriteFile(Path("locked.tmb"), locked);
        // Has to come after DiaryKey::Create, which needs a derivation that works. The replaced
        // function is kept because the setting outlasts this test object.
        m_previous = protect::SetKeyDerivation(FailingDerivation);
    }
    void TearDown() override {
        protect::SetKeyDerivation(m_previous);
        // out.tmb is normally absent and its unlink just fails; it is listed because rmdir removes
        // only an empty folder.
        for (const char* name : {"plain.tmb", "pw.txt", "locked.tmb", "out.tmb"})
            unlink(Path(name).c_str());
        rmdir(m_folder.c_str());
    }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

    std::string m_folder;
    protect::KeyDerivation m_previous = nullptr;
};

TEST_F(ToolWithoutMemory, EveryCommandThatDerivesAKeySaysSoAndEndsWith3) {
    const CodePage1252 codePage;
    const std::string locked = Path("locked.tmb"), plain = Path("plain.tmb");
    const std::string out = Path("out.tmb");
    const KeyFiles pw{Path("pw.txt"), "", "", ""};
    const std::string opening = ": cannot derive the key from the password: not enough memory";
    // No path in front, unlike the opening message: encrypt makes a new key instead of opening a
    // locked file.
    const std::string making = "cannot derive a key from the password: not enough memory";
    struct Case {
        const char* name;
        std::function<int()> run;
        std::string message;
    };
    const Case cases[] = {
        {"check", [&] { return CheckCommand(locked, pw, codePage); }, locked + opening},
        {"export", [&] { return ExportCommand(locked, "txt", out, pw, codePage); },
         locked + opening},
        {"search", [&] { return SearchCommand(locked, "Hi", pw, codePage); }, locked + opening},
        {"decrypt", [&] { return DecryptCommand(locked, out, pw, codePage); }, locked + opening},
        {"repair", [&] { return RepairCommand(locked, out, pw, codePage); }, locked + opening},
        {"encrypt", [&] { return EncryptCommand(plain, out, pw, codePage); }, making},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        const int code = c.run();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, kExitFile);
        // The whole of stderr is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(said, "tmb: " + c.message + "\n");
        EXPECT_FALSE(Exists(out));
        // The expectations above don't end the loop, so a file left by one command must not count
        // against the next.
        unlink(out.c_str());
    }
}

} // namespace
