#!/usr/bin/env bash
# End to end: the real diary.exe saves under a name no ANSI code page holds,
# "Дневник 日記 😀.tmb" in a folder of that name, set in the Save As
# dialog's own name edit; the file on disk has the name; after a restart
# under "Last" the diary opens by it, the save question shows it whole, and
# Yes saves there.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

WINDOW_TEXT="$(dirname "$1")/window_text.exe"
name='Дневник 日記 😀'

e2e_begin
wine reg add "$SETTINGS_KEY" /v LoadType /t REG_SZ /d Last /f </dev/null >/dev/null 2>&1
mkdir "$E2E_WORK/$name"
file="$E2E_WORK/$name/$name.tmb"
winfile="$(winepath -w "$E2E_WORK" 2>/dev/null)\\$name\\$name.tmb"

start_diary "$1"
[ -n "$DIARY_WINDOW" ] || e2e_fail "no window named 'A Tamsel Diary'"
xdotool key Tab
sleep 0.3
xdotool type --delay 50 'First words'
sleep 0.3
# Save of an unnamed diary is Save As.
xdotool key Tab Tab Tab
sleep 0.3
xdotool key space
wait_window 'Save As' || e2e_fail "no Save As dialog"
# The name edit of Wine's file dialog is the control 1148.
wine "$WINDOW_TEXT" set 'Save As' 1148 "$winfile" </dev/null >/dev/null 2>&1 ||
    e2e_fail "cannot set the name in the Save As dialog"
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-save-as.png"
focus_window 'Save As'
xdotool key Return
sleep 1.5
[ -f "$file" ] || e2e_fail "no file named '$name.tmb' in the folder '$name': $(ls -R "$E2E_WORK")"
grep -q 'First words' "$file" || e2e_fail "the saved file lacks the typed text"
focus_window 'A Tamsel Diary'
xdotool key Escape
diary_ended || e2e_fail "the program still runs after Esc (a save prompt means Save did not save)"

# The restart opens the file by the name the settings hold.
start_diary "$1"
[ -n "$DIARY_WINDOW" ] || e2e_fail "no window after the restart"
xdotool key Tab
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 50 ', then more'
sleep 0.3
xdotool key Escape
wait_window diary || e2e_fail "no save question after Esc"
question=$(wine "$WINDOW_TEXT" get diary </dev/null 2>/dev/null)
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-question.png"
printf '%s\n' "$question" | grep -qxF "Save Changes To $winfile ?" ||
    e2e_fail "the question does not name the file whole: $question"
focus_window diary
xdotool key y
diary_ended || e2e_fail "the program still runs after Yes"
grep -q 'First words, then more' "$file" ||
    e2e_fail "the restart did not open the file, or Yes did not save there"
# Besides the diary, only the version the second Save kept, under the same name.
[ "$(find "$E2E_WORK" -type f -not -path "*/$name Versions/$name *.tmb" | wc -l)" = 1 ] ||
    e2e_fail "other files: $(find "$E2E_WORK" -type f)"
[ "$(find "$E2E_WORK" -type f -path "*/$name Versions/$name *.tmb" | wc -l)" = 1 ] ||
    e2e_fail "no version kept: $(find "$E2E_WORK" -type f)"
echo "PASS: a name in any script set in the Save As dialog, reopened after a restart and shown whole"
