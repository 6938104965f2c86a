#include "files/DiaryVersions.h"

#include <string>

#include "base/PathParts.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

namespace {

// Enough for two windows saving the same diary in the same second.
constexpr int kMostClashes = 100;

std::vector<std::string> NamesOf(const std::vector<FolderFile>& files) {
    std::vector<std::string> names;
    for (const FolderFile& file : files)
        names.push_back(file.name);
    return names;
}

} // namespace

VersionTime VersionTimeFrom(const SYSTEMTIME& time) {
    return VersionTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

CString VersionsFolderOf(const CString& diaryPath) {
    const PathParts parts = SplitPath(diaryPath.Str());
    return CString((parts.folder + VersionsFolderName(parts.Name())).c_str());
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
    const std::string diaryName = SplitPath(diaryPath.Str()).Name();
    VersionName version{VersionTimeFrom(written), 0};
    version.clash = NextClash(diaryName, NamesOf(FilesInFolder(folder)), version.time);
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
    for (const std::string& doomed :
         VersionFilesToDelete(SplitPath(diaryPath.Str()).Name(), NamesOf(FilesInFolder(folder)),
                              VersionTimeFrom(now)))
        RemoveFile(CString((folder.Str() + "\\" + doomed).c_str()));
}

std::vector<DiaryVersion> VersionsOf(const CString& diaryPath) {
    std::vector<DiaryVersion> versions;
    if (diaryPath.IsEmpty())
        return versions;
    const CString folder = VersionsFolderOf(diaryPath);
    const std::vector<FolderFile> files = FilesInFolder(folder);
    for (const ListedVersion& listed :
         VersionsAmong(SplitPath(diaryPath.Str()).Name(), NamesOf(files))) {
        const FolderFile& file = files[listed.index];
        versions.push_back(DiaryVersion{CString((folder.Str() + "\\" + file.name).c_str()),
                                        listed.name, file.size});
    }
    return versions;
}
