#!/usr/bin/env bash
# End to end: text typed into the real diary.exe survives a kill. The
# program is killed 3 seconds after the typing stopped, without a chance to
# save; the next start offers the recovery copy, Yes opens it unsaved, and
# Save writes it into the original file.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

WINDOW_TEXT="$(dirname "$1")/window_text.exe"
e2e_fixture '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80'
winfile=$(winepath -w "$E2E_WORK/fixture.tmb" 2>/dev/null)
recovery_folders() {
    find "$WINEPREFIX/drive_c/users" -type d -path '*/Corvane/Tamsel Diary/Recovery' 2>/dev/null
}
recovery_copies() {
    find "$WINEPREFIX/drive_c/users" -path '*/Corvane/Tamsel Diary/Recovery/*.tmbr' \
        -not -path '*/Discarded/*' 2>/dev/null
}
recovery_folders | while read -r d; do rm -rf "$d"; done

e2e_start_in_edit "$1"
xdotool type --delay 50 'Kept by the copy '
sleep 3.5
[ -n "$(recovery_copies)" ] || e2e_fail "no recovery copy 3 seconds after the typing"
# As the task manager would: no message, no chance to save. Only the
# process this script started, by its id: other runs' programs live on.
kill -9 "$DIARY_PID"
diary_ended || e2e_fail "the program still runs after kill -9"
grep -q 'Kept by the copy' "$E2E_WORK/fixture.tmb" && e2e_fail "the diary file was written without Save"

wine "$1" </dev/null >/dev/null 2>&1 &
DIARY_PID=$!
wait_window diary || e2e_fail "no recovery question at the start"
question=$(wine "$WINDOW_TEXT" get diary </dev/null 2>/dev/null)
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-question.png"
printf '%s\n' "$question" | grep -F "Recover Unsaved Changes To $winfile From " | grep -q ' ?$' ||
    e2e_fail "not the recovery question: $question"
focus_window diary
xdotool key y
start_diary_window
[ -n "$DIARY_WINDOW" ] || e2e_fail "no main window after Yes"
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-recovered.png"
grep -q 'Kept by the copy' "$E2E_WORK/fixture.tmb" && e2e_fail "the diary file was written before Save"
# Unsaved: Esc asks first, and Yes saves into the original file.
xdotool key Escape
wait_window diary || e2e_fail "no save question: the recovered diary is not modified"
question=$(wine "$WINDOW_TEXT" get diary </dev/null 2>/dev/null)
printf '%s\n' "$question" | grep -qxF "Save Changes To $winfile ?" ||
    e2e_fail "not the save question: $question"
focus_window diary
xdotool key y
diary_ended || e2e_fail "the program still runs after Yes"
grep -q 'Kept by the copy' "$E2E_WORK/fixture.tmb" ||
    e2e_fail "the saved file lacks the recovered text: $(od -c "$E2E_WORK/fixture.tmb" | head)"
[ -z "$(recovery_copies)" ] || e2e_fail "a recovery copy is left after the save: $(recovery_copies)"
echo "PASS: text typed before a kill was recovered and saved"
