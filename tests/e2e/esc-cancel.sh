#!/usr/bin/env bash
# End to end: text typed into the real diary.exe survives a close whose save
# was cancelled. Type, press Esc, answer Yes, cancel Save As: the program
# still runs; then Esc, Yes and a file name save the very text.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

e2e_begin

start_diary "$1"
[ -n "$DIARY_WINDOW" ] || e2e_fail "no window named 'A Tamsel Diary'"
xdotool key Tab
sleep 0.3
xdotool type --delay 50 'Kept after a cancel'
sleep 0.3
xdotool key Escape
wait_window diary || e2e_fail "no save question after Esc"
focus_window diary
xdotool key y
wait_window 'Save As' || e2e_fail "no Save As dialog after Yes"
focus_window 'Save As'
xdotool key Escape
sleep 1.5
kill -0 "$DIARY_PID" 2>/dev/null || e2e_fail "the program ended although the save was cancelled"
xdotool search --onlyvisible --name '^A Tamsel Diary$' >/dev/null 2>&1 ||
    e2e_fail "the main window is gone although the save was cancelled"

# Closing again, this time saving: the file holds the text typed before.
focus_window 'A Tamsel Diary'
xdotool key Escape
wait_window diary || e2e_fail "no save question at the second Esc"
focus_window diary
xdotool key y
wait_window 'Save As' || e2e_fail "no Save As dialog at the second Yes"
focus_window 'Save As'
out=$(winepath -w "$E2E_WORK/kept.tmb" 2>/dev/null)
xdotool type --delay 20 "$out"
xdotool key Return
diary_ended || e2e_fail "the program still runs after the save"
grep -q 'Kept after a cancel' "$E2E_WORK/kept.tmb" 2>/dev/null || e2e_fail "the saved file lacks the typed text"
echo "PASS: the typed text survived a cancelled save and was saved afterwards"
