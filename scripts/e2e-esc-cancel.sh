#!/usr/bin/env bash
# End to end: text typed into the real diary.exe survives a close whose save
# was cancelled. Type, press Esc, answer Yes, cancel Save As: the program
# still runs; then Esc, Yes and a file name save the very text.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

work=$(mktemp -d)
key='HKCU\Software\Corvane\Tamsel Diary\Settings'
cleanup() {
    rm -rf "$work"
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    show_windows
    kill "$DIARY_PID" 2>/dev/null
    exit 1
}
# Waits up to 10 s for a visible window with this exact title.
wait_window() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}
# The window with this title gets the keys.
focus_window() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1
    sleep 0.3
}

wine reg add "$key" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg delete "$key" /v LoadPath /f </dev/null >/dev/null 2>&1

start_diary "$1"
[ -n "$DIARY_WINDOW" ] || fail "no window named 'A Tamsel Diary'"
xdotool key Tab
sleep 0.3
xdotool type --delay 50 'Kept after a cancel'
sleep 0.3
xdotool key Escape
wait_window diary || fail "no save question after Esc"
focus_window diary
xdotool key y
wait_window 'Save As' || fail "no Save As dialog after Yes"
focus_window 'Save As'
xdotool key Escape
sleep 1.5
kill -0 "$DIARY_PID" 2>/dev/null || fail "the program ended although the save was cancelled"
xdotool search --onlyvisible --name '^A Tamsel Diary$' >/dev/null 2>&1 ||
    fail "the main window is gone although the save was cancelled"

# Closing again, this time saving: the file holds the text typed before.
focus_window 'A Tamsel Diary'
xdotool key Escape
wait_window diary || fail "no save question at the second Esc"
focus_window diary
xdotool key y
wait_window 'Save As' || fail "no Save As dialog at the second Yes"
focus_window 'Save As'
out=$(winepath -w "$work/kept.tmb" 2>/dev/null)
xdotool type --delay 20 "$out"
xdotool key Return
diary_ended || fail "the program still runs after the save"
grep -q 'Kept after a cancel' "$work/kept.tmb" 2>/dev/null || fail "the saved file lacks the typed text"
echo "PASS: the typed text survived a cancelled save and was saved afterwards"
