// The copies that sync services leave beside a diary both machines changed:
// offered after a load and merged in without a base; the Save that stores
// the merge sets each aside, so that none is offered twice and none is lost
// with a merge never saved.
#include "app/DiaryDlg.h"

#include <string>
#include <vector>

#include "data/copies/ConflictCopies.h"
#include "files/ConflictCopyFiles.h"
#include "files/EarlierFiles.h"

void CDiaryDlg::OfferConflictCopies() {
    for (const FoundCopy& copy : FindConflictCopies(g_strFileName.Str())) {
        CString question;
        question.Format("A Conflicted Copy Of This Diary Was Found: %s. Merge It In ?",
                        copy.path.c_str());
        // A name with no service's mark may be a copy the user keeps on purpose.
        const UINT defaultButton =
            copy.form == ConflictCopyForm::kComputerName ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
        if (AfxMessageBoxUtf8(question, MB_ICONQUESTION | MB_YESNO | defaultButton) != IDYES)
            continue;
        const CString path = copy.path.c_str();
        OtherCopy theirs;
        // A copy this diary's key did not write is merged only when the user
        // agrees; No leaves it where it is, to be offered again.
        if (LookAtOtherCopy(path, theirs) && !MayMergeCopyWithoutKey(path, theirs))
            continue;
        CString damaged;
        damaged.Format("File %s Is Damaged And Cannot Be Merged.", copy.path.c_str());
        if (!OtherCopyRead(ReadOtherCopy(path, theirs), damaged))
            continue;
        // Whether the copy's password or the diary's is the newer is not
        // known: a copy under another one asks which to keep.
        TakeProtectionOf(path, theirs, false);
        CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
        // The copy shares no known state with the diary: no base.
        const MergeSummary summary = MergeIntoDiary(*this, std::move(theirs.records), nullptr);
        m_bModified = TRUE;
        ShowMerge();
        if (!SamePath(m_mergedCopiesOf.Str(), g_strFileName.Str()))
            m_mergedCopies.clear();
        m_mergedCopiesOf = g_strFileName;
        m_mergedCopies.push_back({copy.path, theirs.stamp});
        ReportMerge(summary);
        if (summary.AnyJoined())
            ListJoinedDays();
    }
}

void CDiaryDlg::SetMergedCopiesAside(const CString& savedPath) {
    std::vector<MergedCopy> copies;
    copies.swap(m_mergedCopies);
    if (!SamePath(savedPath.Str(), m_mergedCopiesOf.Str()))
        return;
    for (const MergedCopy& copy : copies) {
        // Synced again since: what it holds now was never merged.
        if (StampOfFile(copy.path.c_str()) != copy.stamp)
            continue;
        if (!SetMergedCopyAside(copy.path)) {
            CString message;
            message.Format("File %s Was Merged But Could Not Be Renamed: It Will Be Offered Again.",
                           copy.path.c_str());
            AfxMessageBoxUtf8(message, MB_ICONWARNING);
        }
    }
}
