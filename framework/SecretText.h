// The text of a password edit as UTF-8, through buffers that are wiped.
#pragma once

#include <windows.h>

#include "base/Secret.h"

Secret SecretTextOf(HWND edit);
