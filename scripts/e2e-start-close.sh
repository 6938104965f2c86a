#!/usr/bin/env bash
# End to end: the real diary.exe starts under Wine, its window "A Tamsel
# Diary" appears, and Esc closes it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exe=$1

wine reg add 'HKCU\Software\Corvane\Tamsel Diary\Settings' /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg delete 'HKCU\Software\Corvane\Tamsel Diary\Settings' /v LoadPath /f </dev/null >/dev/null 2>&1
wine "$exe" </dev/null >/dev/null 2>&1 &
pid=$!
win=""
for _ in $(seq 150); do
    win=$(xdotool search --name '^A Tamsel Diary$' 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.2
done
if [ -z "$win" ]; then
    echo "FAIL: no window named 'A Tamsel Diary'"
    kill "$pid" 2>/dev/null
    exit 1
fi
sleep 0.5
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus --sync "$win" >/dev/null 2>&1
xdotool key --window "$win" Escape
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { echo "PASS: the window closed on Esc"; exit 0; }
    sleep 0.2
done
echo "FAIL: the program still runs after Esc"
kill "$pid" 2>/dev/null
exit 1
