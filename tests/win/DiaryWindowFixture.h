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

    // Whether the list holds a node under the key, whatever its text.
    bool HasNode(short day, short month, short year) const {
        for (const DiaryEntry* node = dlg.FirstEntry(); node; node = node->m_pNext) {
            if (node->m_nDay == day && node->m_nMonth == month && node->m_nYear == year)
                return true;
        }
        return false;
    }
};
