#include "files/DiaryVersions.h"

#include <algorithm>
#include <string>

#include "data/protect/ProtectedLayout.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

namespace {

// Enough for two windows saving the same diary in the same second.
constexpr int kMostClashes = 100;

size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderPart(const std::string& path) {
    return path.substr(0, NameStart(path));
}

std::string NamePart(const std::string& path) {
    return path.substr(NameStart(path));
}

} // namespace

VersionTime VersionTimeFrom(const SYSTEMTIME& time) {
    return VersionTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

CString VersionsFolderOf(const CString& diaryPath) {
    const std::string& path = diaryPath.Str();
    return CString((FolderPart(path) + VersionsFolderName(NamePart(path))).c_str());
}

std::function<void()> KeepVersionOf(const CString& diaryPath) {
    // A file held open against deletion cannot be replaced: the save will
    // fail, and a version now could not be taken back.
    SYSTEMTIME written;
    if (!MayBeReplaced(diaryPath) || !LocalWriteTime(diaryPath, &written))
        return nullptr;
    const CString folder = VersionsFolderOf(diaryPath);
    if (!MakeFolder(folder))
        return nullptr;
    const std::string diaryName = NamePart(diaryPath.Str());
    std::vector<std::string> names;
    for (const FolderFile& file : FilesInFolder(folder))
        names.push_back(file.name);
    VersionName version{VersionTimeFrom(written), 0};
    version.clash = NextClash(diaryName, names, version.time);
    // Another window may take the name first: the next one will do.
    for (const int last = version.clash + kMostClashes; version.clash < last; ++version.clash) {
        const CString kept((folder.Str() + "\\" + VersionFileName(diaryName, version)).c_str());
        switch (KeepFileAs(diaryPath, kept)) {
        case KeepResult::NameTaken:
            continue;
        case KeepResult::Linked:
        case KeepResult::Copied:
            return [kept, folder] {
                RemoveFile(kept);
                RemoveEmptyFolder(folder);
            };
        case KeepResult::Failed:
            break;
        }
        break;
    }
    RemoveEmptyFolder(folder);
    return nullptr;
}

void PruneVersionsOf(const CString& diaryPath, const SYSTEMTIME& now) {
    const CString folder = VersionsFolderOf(diaryPath);
    std::vector<std::string> names;
    for (const FolderFile& file : FilesInFolder(folder))
        names.push_back(file.name);
    for (const std::string& doomed :
         VersionFilesToDelete(NamePart(diaryPath.Str()), names, VersionTimeFrom(now)))
        RemoveFile(CString((folder.Str() + "\\" + doomed).c_str()));
}

std::vector<DiaryVersion> VersionsOf(const CString& diaryPath) {
    std::vector<DiaryVersion> versions;
    if (diaryPath.IsEmpty())
        return versions;
    const CString folder = VersionsFolderOf(diaryPath);
    const std::string diaryName = NamePart(diaryPath.Str());
    for (const FolderFile& file : FilesInFolder(folder)) {
        if (const std::optional<VersionName> name = ParseVersionFileName(diaryName, file.name)) {
            DiaryVersion version;
            version.path = CString((folder.Str() + "\\" + file.name).c_str());
            version.name = *name;
            version.size = file.size;
            versions.push_back(version);
        }
    }
    std::sort(versions.begin(), versions.end(),
              [](const DiaryVersion& a, const DiaryVersion& b) { return IsNewer(a.name, b.name); });
    return versions;
}

std::vector<CString> UnprotectedVersionsOf(const CString& diaryPath) {
    std::vector<CString> paths;
    for (const DiaryVersion& version : VersionsOf(diaryPath)) {
        // A version that cannot be read says nothing either way: it stays.
        FileSource file(version.path);
        if (file.IsOpen() && !protect::IsProtected(protect::ReadFileStart(file)))
            paths.push_back(version.path);
    }
    return paths;
}
