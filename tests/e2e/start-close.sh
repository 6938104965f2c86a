#!/usr/bin/env bash
# End to end: the real diary.exe starts under Wine, its window "A Tamsel
# Diary" appears, and Esc closes it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

wine reg add "$SETTINGS_KEY" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg delete "$SETTINGS_KEY" /v LoadPath /f </dev/null >/dev/null 2>&1

start_diary "$1"
if [ -z "$DIARY_WINDOW" ]; then
    echo "FAIL: no window named 'A Tamsel Diary'"
    show_windows
    kill "$DIARY_PID" 2>/dev/null
    exit 1
fi
xdotool key Escape
if diary_ended; then
    echo "PASS: the window closed on Esc"
    exit 0
fi
echo "FAIL: the program still runs after Esc"
show_windows
kill "$DIARY_PID" 2>/dev/null
exit 1
