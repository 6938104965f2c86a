// The secret files the window writes, through the real window and the file
// helper beneath it: the recovery key's "Save To File..." and the export of
// a protected diary carry a list of access of their own that lets in the
// current user alone, and no one else opens the file while it is written;
// a plain diary's export is left to its folder.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/WideText.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

// The local system's account, which Wine names in the list it reads back
// for every file: it keeps no list of a file's own on a Unix disk, but
// turns the list given into the file's mode and reads a list back from
// the mode (the owner, the system and, for the mode's "others", Everyone).
// On Windows the list is the one written.
const char* const kSystem = "S-1-5-18";

// What the file's security says of who may open it.
struct Access {
    bool read = false;                // the system gave the file's list of access
    std::vector<std::string> allowed; // each allowing entry's SID, as text, the system's left out
    int denied = 0;
};

std::string SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "?";
    const std::string out = Utf8FromWide(text);
    LocalFree(text);
    return out;
}

Access AccessOf(const std::string& path) {
    Access access;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WideFromUtf8(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return access;
    access.read = dacl != nullptr;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const ACE_HEADER* const header = static_cast<const ACE_HEADER*>(ace);
        const std::string sid = SidText(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE && sid != kSystem)
            access.allowed.push_back(sid);
        else if (header->AceType == ACCESS_DENIED_ACE_TYPE)
            ++access.denied;
    }
    LocalFree(descriptor);
    return access;
}

std::string CurrentUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    return SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

void ExpectOwnerOnly(const std::string& path) {
    const Access access = AccessOf(path);
    ASSERT_TRUE(access.read) << path;
    EXPECT_EQ(access.allowed, std::vector<std::string>{CurrentUser()}) << path;
    EXPECT_EQ(access.denied, 0) << path;
}

// The file helper: an owner-only file is so from its first byte, and no one
// opens it, for reading or with any sharing, while it is written.
TEST(OwnerOnlyFile, IsTheUsersAloneAndOpenToNoOneWhileWritten) {
    const TempFolder folder;
    const std::string path = folder.File("secret.txt");
    DWORD openedMeanwhile = ERROR_SUCCESS;
    Access whileWritten;
    const bool written = WriteFileSafely(
        path.c_str(),
        [&](ByteSink& sink) {
            // The file being written is the only one in the folder.
            const std::vector<std::string> names = FolderFiles(folder.Path());
            EXPECT_EQ(names.size(), 1u);
            const std::string temporary = folder.File(names.empty() ? "" : names[0].c_str());
            whileWritten = AccessOf(temporary);
            const HANDLE other = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr);
            openedMeanwhile = other == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
            if (other != INVALID_HANDLE_VALUE)
                CloseHandle(other);
            return sink.Write("key");
        },
        FileReaders::OwnerOnly);
    ASSERT_TRUE(written);
    EXPECT_EQ(openedMeanwhile, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(whileWritten.allowed, std::vector<std::string>{CurrentUser()})
        << "readable by others while it was written";
    ExpectOwnerOnly(path);
    EXPECT_EQ(ReadFileBytes(path), "key");

    // Over a file anyone could read, the new one is the user's alone too.
    const std::string usual = folder.File("usual.txt");
    ASSERT_TRUE(WriteFileSafely(usual.c_str(), std::string("plain")));
    EXPECT_NE(AccessOf(usual).allowed, std::vector<std::string>{CurrentUser()});
    ASSERT_TRUE(WriteFileSafely(
        usual.c_str(), [](ByteSink& sink) { return sink.Write("key"); }, FileReaders::OwnerOnly));
    ExpectOwnerOnly(usual);
}

class OwnerOnlyWindowFiles : public FileCommands {
protected:
    // Sets the first password; the recovery key shown is saved to keyFile
    // when given.
    void SetPassword(const std::string& keyFile) {
        const DialogAnswers password("Diary Password", {[](HWND dialog) {
                                         SetDlgItemTextA(dialog, IDC_PASSWORD_NEW, "pw");
                                         SetDlgItemTextA(dialog, IDC_PASSWORD_AGAIN, "pw");
                                         SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                     }});
        const DialogAnswers key("Diary Recovery Key", {[&](HWND dialog) {
                                    chosen = keyFile;
                                    if (!keyFile.empty())
                                        SendDlgItemMessageA(dialog, IDC_SHOW_KEY_SAVE, BM_CLICK, 0,
                                                            0);
                                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                }},
                                IDOK);
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        EXPECT_TRUE(password.AllTaken());
        EXPECT_TRUE(key.AllTaken());
    }
    void Export(const std::string& path) {
        chosen = path;
        answer = IDYES; // "Export Anyway ?"
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_EXPORT, 0);
        Pump();
        ASSERT_TRUE(FileExists(path)) << path;
    }
};

TEST_F(OwnerOnlyWindowFiles, TheRecoveryKeyFileAndAProtectedDiarysExport) {
    OpenFixture();
    const std::string plainExport = folder.File("plain.html");
    Export(plainExport);
    EXPECT_NE(AccessOf(plainExport).allowed, std::vector<std::string>{CurrentUser()})
        << "a plain diary's export is its folder's";

    const std::string keyFile = folder.File("fixture Recovery Key.txt");
    SetPassword(keyFile);
    ASSERT_TRUE(FileExists(keyFile));
    ExpectOwnerOnly(keyFile);

    const std::string protectedExport = folder.File("protected.html");
    Export(protectedExport);
    ExpectOwnerOnly(protectedExport);
}

} // namespace
