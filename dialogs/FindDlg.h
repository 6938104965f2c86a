// The Find window: the words to look for, how many days hold them, one line
// per entry that holds them, and a jump to any of them. It is modeless and
// stays open beside the main window, which owns it and closes it with it.
// It also shows lists that are no search's (On This Day); its title then
// says which.
#pragma once

#include <string>
#include <vector>

#include "data/diary/DiarySearch.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

// What the Find window asks of the window whose diary it searches.
class CFindTarget {
public:
    // Commits what is being typed, then finds the words in every entry.
    virtual std::vector<FoundEntry> FindInDiary(const CString& words) = 0;
    // Shows the found entry with the words selected.
    virtual void ShowFoundEntry(const FoundEntry& found, const CString& words) = 0;

protected:
    ~CFindTarget() = default;
};

class CFindDlg : public CDialog {
public:
    // owner: the window it stays beside and closes with; target: the diary.
    CFindDlg(CWnd* owner, CFindTarget& target);

    BOOL OnInitDialog() override;
    // The Find button, and Enter: on the list Enter chooses the line instead.
    void OnOK() override;
    // Close and Esc hide the window; the words and the list stay for the next time.
    void OnCancel() override;

    // Makes the window the first time, then brings it to the front with its
    // words selected.
    void Present();
    // Presents the window with the words typed in and their days listed.
    void PresentFinding(const CString& words);
    // Presents the window with a list of days that no words found: title
    // names it, each of found has its line in lines, and a line past them
    // (a note such as "nothing there") is shown but leads nowhere. The next
    // Find lists its days under the window's own title again.
    void PresentList(const std::string& title, std::vector<FoundEntry> found,
                     std::vector<std::string> lines);

private:
    // Message handlers, reached through the message map.
    void OnFind();
    // Shows the entry of the list's selected line in the main window.
    void OnChoose();
    // Moved to a screen of another scale: laid out again, the list's
    // sideways scroll measured in its new font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);

    void PlaceBesideOwner() const;
    void FillList();
    void MeasureScrollWidth() const;
    // The list's first line chosen and given the keys when it leads to a
    // day; else the words, selected to be typed again.
    void FocusAfterListing();

    CWnd* m_pOwner;
    CFindTarget& m_target;
    std::vector<FoundEntry> m_found;  // the days the list leads to, line by line
    std::vector<std::string> m_lines; // what the list shows (UTF-8)
    CString m_words;                  // the words they were found by
    CString m_findTitle;              // the template's title, Find's own
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
