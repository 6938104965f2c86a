// The few Windows type names the portable core shares with the Win32 shell.
// Identical typedefs and macro bodies may repeat, so <windows.h> can follow.
#pragma once

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
