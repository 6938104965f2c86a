#!/usr/bin/env bash
# End to end: the real diary.exe starts under Wine, its window "A Tamsel
# Diary" appears, and Esc closes it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exe=$1

wine reg add 'HKCU\Software\Corvane\Tamsel Diary\Settings' /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg delete 'HKCU\Software\Corvane\Tamsel Diary\Settings' /v LoadPath /f </dev/null >/dev/null 2>&1
# A window of an earlier run may linger a moment after its program ended.
for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^A Tamsel Diary$' 2>/dev/null)" ] && break
    sleep 0.2
done
wine "$exe" </dev/null >/dev/null 2>&1 &
pid=$!
win=""
for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --name '^A Tamsel Diary$' 2>/dev/null | tail -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.2
done
if [ -z "$win" ]; then
    import -window root "${TMPDIR:-/tmp}/e2e-failure.png" 2>/dev/null
    echo "FAIL: no window named 'A Tamsel Diary' (screen in ${TMPDIR:-/tmp}/e2e-failure.png); windows:"
    xdotool search --name '.' 2>/dev/null | while read -r w; do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    ps aux | grep -i -E '\.exe' | grep -v grep
    kill "$pid" 2>/dev/null
    exit 1
fi
sleep 0.5
# Keys go through XTEST to the focused window, as a keyboard's would.
timeout 5 xdotool windowfocus --sync "$win" >/dev/null 2>&1
xdotool key Escape
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { echo "PASS: the window closed on Esc"; exit 0; }
    sleep 0.2
done
echo "FAIL: the program still runs after Esc"
kill "$pid" 2>/dev/null
exit 1
