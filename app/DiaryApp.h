// The application object: it runs the main window and ends with it.
#pragma once

#include "framework/Afx.h"

class CDiaryApp : public CWinApp {
public:
    CDiaryApp() = default;
    ~CDiaryApp() override = default;

    BOOL InitInstance() override;
};

extern CDiaryApp theApp;
