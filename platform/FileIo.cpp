#include "platform/FileIo.h"

#include <windows.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "platform/LeftoverFiles.h"
#include "platform/Seams.h"
#include "platform/WideText.h"

namespace {

// An open file handle, closed when it goes out of scope unless closed first.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (IsOpen())
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

    // A failed close can lose data the system still held: it is checked.
    bool Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return AfxCloseFile(handle) != FALSE;
    }

private:
    HANDLE m_handle;
};

// The security of a file for the current user alone: a list of access that
// grants that user everything and is protected from what the folder would
// pass on. Invalid when the system would not say who the user is.
class OwnerOnlySecurity {
public:
    OwnerOnlySecurity() {
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        const FileHandle tokenHandle(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        m_user.resize(size);
        if (size == 0 || !::GetTokenInformation(token, TokenUser, m_user.data(), size, &size))
            return;
        const PSID user = reinterpret_cast<const TOKEN_USER*>(m_user.data())->User.Sid;
        const DWORD aclSize = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) -
                                                 sizeof(DWORD) + ::GetLengthSid(user));
        m_acl.resize(aclSize);
        PACL const acl = reinterpret_cast<PACL>(m_acl.data());
        m_valid =
            ::InitializeAcl(acl, aclSize, ACL_REVISION) &&
            ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) &&
            ::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            ::SetSecurityDescriptorOwner(&m_descriptor, user, FALSE) &&
            ::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) &&
            ::SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
    }
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    bool Valid() const { return m_valid; }
    SECURITY_ATTRIBUTES* Attributes() { return &m_attributes; }

private:
    std::vector<BYTE> m_user; // TOKEN_USER, the user's SID behind it
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
    bool m_valid = false;
};

// The new file, deleted unless it has taken the target's place.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (!m_path.empty())
            ::DeleteFileW(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes a new, empty file beside the target, named after it
    // ("diary.tmb.1a2b.tmp"), so that a file left by a crash says whose it
    // is; open for writing and for no one else meanwhile, with the
    // security given (null: the folder's). Only a file made here is ever
    // deleted.
    HANDLE Create(const std::wstring& target, SECURITY_ATTRIBUTES* security) {
        const DWORD start = ::GetTickCount() ^ ::GetCurrentProcessId();
        for (DWORD attempt = 0; attempt < 0x10000; ++attempt) {
            const std::wstring path = TemporaryPathOf(target, start + attempt);
            const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                m_path = path;
                return file;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring& Path() const { return m_path; }
    void Keep() { m_path.clear(); }

private:
    std::wstring m_path;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    constexpr size_t kChunk = 1 << 20;
    for (size_t done = 0; done < bytes.size();) {
        const DWORD size =
            static_cast<DWORD>(bytes.size() - done < kChunk ? bytes.size() - done : kChunk);
        DWORD written = 0;
        if (!AfxWriteFile(file, bytes.data() + done, size, &written) || written != size)
            return false;
        done += written;
    }
    return true;
}

// Every write goes straight to the file, checked.
class FileSink : public ByteSink {
public:
    explicit FileSink(HANDLE file) : m_file(file) {}
    bool Write(std::string_view bytes) override { return WriteAll(m_file, bytes); }

private:
    HANDLE m_file;
};

unsigned long long Join(DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// The full wide path, of any length, and where its last part starts; empty
// when the system cannot make it.
std::wstring FullWidePath(const std::wstring& path, size_t* namePart = nullptr) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        wchar_t* name = nullptr;
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
        if (length == 0)
            return std::wstring();
        if (length < full.size()) {
            if (namePart)
                *namePart = name ? static_cast<size_t>(name - full.data()) : std::wstring::npos;
            full.resize(length);
            return full;
        }
        full.resize(length); // the size it asks for, its terminator included
    }
}

} // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.known == b.known && a.size == b.size && a.lastWrite == b.lastWrite;
}

FileStamp StampOfFile(const CString& path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(WideFromUtf8(path.Str()).c_str(), GetFileExInfoStandard, &data))
        return stamp;
    stamp.known = true;
    stamp.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
    stamp.lastWrite = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

CString FullPathOf(const CString& path) {
    const std::wstring full = FullWidePath(WideFromUtf8(path.Str()));
    if (full.empty())
        return path;
    return CString(Utf8FromWide(full).c_str());
}

FileSource::FileSource(const CString& path)
    : m_handle(::CreateFileW(WideFromUtf8(path.Str()).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
    BY_HANDLE_FILE_INFORMATION info;
    if (IsOpen() && ::GetFileInformationByHandle(m_handle, &info)) {
        m_stamp.known = true;
        m_stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        m_stamp.lastWrite =
            Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    }
}

FileSource::~FileSource() {
    if (IsOpen())
        ::CloseHandle(m_handle);
}

bool FileSource::IsOpen() const {
    return m_handle != INVALID_HANDLE_VALUE;
}

size_t FileSource::Read(char* buffer, size_t size) {
    DWORD read = 0;
    if (!IsOpen() || !::ReadFile(m_handle, buffer, static_cast<DWORD>(size), &read, nullptr))
        return 0;
    return read;
}

bool WriteFileSafely(const CString& path, const std::string& bytes) {
    return WriteFileSafely(path, [&bytes](ByteSink& sink) { return sink.Write(bytes); });
}

namespace {

bool WriteSafely(const CString& path, const std::function<bool(ByteSink&)>& produce, bool replace,
                 const BeforeReplace& beforeReplace, FileReaders readers = FileReaders::Usual) {
    // Full paths: the final rename must not depend on the current folder.
    size_t namePart = std::wstring::npos;
    const std::wstring target = FullWidePath(WideFromUtf8(path.Str()), &namePart);
    if (target.empty() || namePart == std::wstring::npos)
        return false;

    // A secret is never written where others could read it, even for a moment.
    std::optional<OwnerOnlySecurity> ownerOnly;
    if (readers == FileReaders::OwnerOnly) {
        ownerOnly.emplace();
        if (!ownerOnly->Valid())
            return false;
    }
    TemporaryFile temporary;
    FileHandle file(temporary.Create(target, ownerOnly ? ownerOnly->Attributes() : nullptr));
    if (!file.IsOpen())
        return false;
    FileSink sink(file.Get());
    if (!produce(sink) || !::FlushFileBuffers(file.Get()) || !file.Close())
        return false;
    std::function<void()> undo;
    if (beforeReplace && ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        undo = beforeReplace(CString(Utf8FromWide(target).c_str()));
    if (!::MoveFileExW(temporary.Path().c_str(), target.c_str(),
                       (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH)) {
        if (undo)
            undo();
        return false;
    }
    temporary.Keep();
    return true;
}

} // namespace

bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce) {
    return WriteSafely(path, produce, true, nullptr);
}

bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce,
                     const BeforeReplace& beforeReplace) {
    return WriteSafely(path, produce, true, beforeReplace);
}

bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce,
                     FileReaders readers) {
    return WriteSafely(path, produce, true, nullptr, readers);
}

bool WriteNewFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce) {
    return WriteSafely(path, produce, false, nullptr);
}
