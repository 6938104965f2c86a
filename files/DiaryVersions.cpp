/*
 * Copies a diary file into a versions folder beside it, and lists, prunes and examines the copies
 * there. A version's time and clash number live in its file name, so listing and pruning work from
 * the folder's names, while the two questions about protection open the files. KeepVersionOf hands
 * back an undo for the caller to run if its save fails.
 */
#include "files/DiaryVersions.h"

#include <string>

#include "base/PathParts.h"
#include "data/protect/ProtectedLayout.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

namespace {

// Enough for two windows saving the same diary in the same second.
constexpr int kMostClashes = 100;

// Keeps the order of files, one name for each: VersionsOf uses a position in this list as an index
// into files.
std::vector<std::string> NamesOf(const std::vector<FolderFile>& files) {
    std::vector<std::string> names;
    for (const FolderFile& file : files)
        names.push_back(file.name);
    return names;
}

} // namespace

// Milliseconds are dropped, so two writes within one second give the same time and need the clash
// number to tell them apart.
VersionTime VersionTimeFrom(const SYSTEMTIME& time) {
    return VersionTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

// parts.folder already ends in its separator, but the result does not, so callers add a backslash
// before a file name.
CString VersionsFolderOf(const CString& diaryPath) {
    const PathParts parts = SplitPath(diaryPath.Str());
    return CString((parts.folder + VersionsFolderName(parts.Name())).c_str());
}

KeptVersion KeepVersionOf(const CString& diaryPath) {
    KeptVersion result;
    // A file held open against deletion cannot be replaced: the save will
    // fail, and a version now could not be taken back.
    if (!MayBeReplaced(diaryPath)) {
        result.problem = SystemErrorText(::GetLastError());
        return result;
    }
    SYSTEMTIME written;
    if (!LocalWriteTime(diaryPath, &written)) {
        result.problem = SystemErrorText(::GetLastError());
        return result;
    }
    const CString folder = VersionsFolderOf(diaryPath);
    DWORD error = ERROR_SUCCESS;
    switch (MakeFolder(folder, &error)) {
    case FolderResult::Ready:
        break;
    case FolderResult::FileInItsPlace:
        result.problem = folder.Str() + " Is A File, Not A Folder";
        return result;
    case FolderResult::Failed:
        result.problem = "Folder " + folder.Str() + " Cannot Be Made: " + SystemErrorText(error);
        return result;
    }
    const std::string diaryName = SplitPath(diaryPath.Str()).Name();
    VersionName version{VersionTimeFrom(written), 0};
    // Starts from the names already in the folder, so the loop below normally succeeds at its
    // first try.
    version.clash = NextClash(diaryName, NamesOf(FilesInFolder(folder)), version.time);
    // Another window may take the name first: the next one will do.
    result.problem = "Every Name For A Version Of That Second Is Taken";
    // If NextClash gives 3, the numbers 3 to 102 are tried. The problem set above stands only if
    // all of them are taken: another failure replaces it and success clears it.
    for (const int last = version.clash + kMostClashes; version.clash < last; ++version.clash) {
        const CString kept((folder.Str() + "\\" + VersionFileName(diaryName, version)).c_str());
        const KeepResult keep = KeepFileAs(diaryPath, kept, &error);
        if (keep == KeepResult::NameTaken)
            continue;
        if (keep == KeepResult::Failed) {
            result.problem = SystemErrorText(error);
            break;
        }
        result.problem.clear();
        // Captures kept and folder by value, because it runs after this function has returned.
        result.undo = [kept, folder] {
            RemoveFile(kept);
            RemoveEmptyFolder(folder);
        };
        return result;
    }
    // Reached when no version was kept; takes away a folder that was made for nothing.
    RemoveEmptyFolder(folder);
    return result;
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
        // listed.index points into files, which therefore must be the same listing the names were
        // taken from.
        const FolderFile& file = files[listed.index];
        versions.push_back(DiaryVersion{CString((folder.Str() + "\\" + file.name).c_str()),
                                        listed.name, file.size});
    }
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

// Relies on VersionsOf giving the newest first: the first file that opens decides, and those that
// do not open are passed over. Without any that opens the answer is false.
bool NewestVersionIsProtected(const CString& diaryPath) {
    for (const DiaryVersion& version : VersionsOf(diaryPath)) {
        FileSource file(version.path);
        if (file.IsOpen())
            return protect::IsProtected(protect::ReadFileStart(file));
    }
    return false;
}
