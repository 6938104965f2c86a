// A main window made without a loop of its own, for tests of the dialogs
// that its buttons open: the test clicks a button, and the dialog's own
// modal loop runs the test's action on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tests/win/MainWindowFixture.h"

class DiaryWindowTest : public LiveMainWindow {
protected:
    void SetUp() override {
        LiveMainWindow::SetUp();
        Open();
    }

    // Clicks the main window's button and runs the action on the dialog it
    // opens, found by its caption. If the action leaves the dialog open,
    // the dialog's button closeId closes it, so that the test goes on.
    void UseDialog(int buttonId, const char* caption, int closeId,
                   const std::function<void(HWND)>& action, UINT delay = 10) {
        bool opened = false;
        RunInModalLoop(
            [&] {
                const HWND dialog = FindOwnWindow(caption);
                opened = dialog != nullptr;
                if (!dialog)
                    return;
                action(dialog);
                if (IsWindowVisible(dialog))
                    SendDlgItemMessageA(dialog, closeId, BM_CLICK, 0, 0);
            },
            delay);
        SendDlgItemMessageA(dlg.m_hWnd, buttonId, BM_CLICK, 0, 0);
        EXPECT_TRUE(opened) << caption;
        EXPECT_EQ(FindOwnWindow(caption), nullptr) << caption;
        EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
    }

    // Whether the list holds a node under the key, whatever its text.
    bool HasNode(short day, short month, short year) const {
        for (const DiaryEntry* node = dlg.FirstEntry(); node; node = node->m_pNext) {
            if (node->m_nDay == day && node->m_nMonth == month && node->m_nYear == year)
                return true;
        }
        return false;
    }
};
