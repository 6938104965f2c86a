// The program's own small framework over Win32, in one include.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "base/CString.h"
#include "framework/Dialog.h"
#include "framework/EditLimit.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/PaintDC.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"
#include "platform/Seams.h"
