// "Diary Statistics": a year at a glance (a heat map of the words written
// each day, "<" and ">" stepping the year, a click going to the day in the
// main window while the dialog stays), the words per month of that year,
// the figures of the whole diary, and its tags, a double-click finding one.
// Fixed in size. The heat map and the bar chart are drawn off screen and
// shown in one piece, in the system's colours: the shades are made from its
// highlight colour, and a high-contrast theme gets its own colours alone,
// the shades told apart by hatching.
#pragma once

#include <string>

#include "data/reading/DiaryStatistics.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"
#include "framework/ToolTips.h"

// What the dialog asks of the window whose diary it shows.
class CStatisticsTarget {
public:
    // Selects the day in the main window, as picking it in the calendar would.
    virtual void GoToDay(short day, short month, short year) = 0;

protected:
    ~CStatisticsTarget() = default;
};

class CStatisticsDlg : public CDialog {
public:
    // selected: the main window's day, whose year is shown first; today:
    // the local date's DayNumber.
    CStatisticsDlg(reading::DiaryStatistics statistics, short day, short month, short year,
                   long long today, CStatisticsTarget& target, CWnd* parent = nullptr);
    ~CStatisticsDlg() override;

    BOOL OnInitDialog() override;
    // Enter: on the heat map goes to its chosen day, on the tags finds the
    // chosen tag; elsewhere the dialog closes.
    void OnOK() override;

    // DoModal gives IDC_STATS_TAGS when a tag was chosen to be found.
    const std::string& ChosenTag() const { return m_chosenTag; }
    int Year() const { return m_year; }
    // The square of a day of the year shown, in the heat map's client
    // coordinates.
    RECT DayCell(int dayOfYear) const;

private:
    void OnPreviousYear();
    void OnNextYear();
    void OnTagChosen();
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void OnSysColorChange();

    void ShowYear(int year);
    void ShowFigures();
    void ShowTags();
    // Where the squares go at the heat map's size and font.
    void LayOutMap();
    // A tooltip per square, naming the day and its words.
    void AddDayTips();
    // The day of the year under the point, or -1.
    int DayAtPoint(POINT point) const;
    // "Monday 15 December 2025: 123 words".
    std::string DayText(int dayOfYear) const;
    void MoveCursor(int dayOfYear);
    void GoToCursorDay();

    static LRESULT CALLBACK MapProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self);
    static LRESULT CALLBACK MonthsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self);
    LRESULT OnMapMessage(HWND map, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintMap(HDC dc, const RECT& client) const;
    void PaintMonths(HDC dc, const RECT& client) const;

    const reading::DiaryStatistics m_statistics;
    const long long m_today;
    CStatisticsTarget& m_target;
    int m_year;
    int m_cursor;       // the heat map's chosen day, for the keys
    int m_firstWeekday; // the user's, 0 for Sunday
    reading::YearFigures m_figures;
    reading::YearGrid m_grid;
    std::string m_chosenTag;
    // The heat map's squares: their pitch, their gap and where the first
    // column's first one stands.
    int m_pitch = 10;
    int m_gap = 1;
    int m_left = 0;
    int m_top = 0;
    int m_labels = 0; // the width of the weekdays' column left of them
    CToolTips m_toolTips;
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
