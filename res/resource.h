// Resource and control identifiers, shared by the templates and the code.
#pragma once

// Templates and code agree through these numbers alone, so a changed value needs both rebuilt.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_DIARY_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_TODO 129
#define IDD_SETTINGS 130
#define IDD_SPLASH 131
#define IDD_ALARM 132
#define IDB_SPLASH 133
#define IDS_EXPORT 150

// WM_COMMAND carries the id in 16 bits, so control ids must stay below 65536.
#define IDC_CALENDAR 1000
#define IDC_ENTRY_EDIT 1001
#define IDC_TODO_EDIT 1006
#define IDC_LOAD_LAST 1011
#define IDC_LOAD_SPECIFY 1012
#define IDC_LOAD_PATH 1013
#define IDC_ABOUT_TEXT 1014
#define IDC_SPLASH_SHOW 1016
#define IDC_SPLASH_OK 1017
#define IDC_ALARM_DATE 1020
#define IDC_ALARM_TIME 1021
#define IDC_ALARM_MESSAGE 1022
#define IDC_ALARM_DISABLE 1029
#define IDC_ALARM_OK 1041
#define IDC_LOAD 1150
#define IDC_NEW 1151
#define IDC_SAVE_AS 1152
#define IDC_ABOUT 1153
#define IDC_SAVE 1154
#define IDC_TODO 1155
#define IDC_TODAY 1156
#define IDC_CLEANUP 1157
#define IDC_SETTINGS 1158
#define IDC_ALARM 1159

// Both leave the low four bits clear, which WM_SYSCOMMAND reserves for the system.
#define IDM_ABOUTBOX 0x0010
#define IDM_EXPORT 0x0020
#define IDT_CLOCK 9999

#ifndef IDC_STATIC
// Guarded because other headers may define it already.
#define IDC_STATIC (-1)
#endif
