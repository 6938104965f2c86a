#!/usr/bin/env bash
# End to end: typing that never pauses is copied at least every 5 seconds.
# Words are typed into the real diary.exe for some 9 seconds without a pause
# and the program is killed at once: the recovery copy must hold every word typed
# more than 5 seconds before the kill (and a little more, for the keys'
# way through X and Wine).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

e2e_fixture '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80'
recovery_folders() {
    find "$WINEPREFIX/drive_c/users" -type d -path '*/Corvane/Tamsel Diary/Recovery' 2>/dev/null
}
recovery_copies() {
    find "$WINEPREFIX/drive_c/users" -path '*/Corvane/Tamsel Diary/Recovery/*.tmbr' \
        -not -path '*/Discarded/*' 2>/dev/null
}
# The copy this script leaves must not be offered to a later run.
e2e_cleanup_more() {
    recovery_folders | while read -r d; do rm -rf "$d"; done
}
e2e_cleanup_more

e2e_start_in_edit "$1"
# One typing run without a pause, at a fast typist's pace: 32 words of 6
# keys, some 16 keys a second for some 12 seconds.
words=()
for n in $(seq 32); do words+=("$(printf 'w%03dx' "$n")"); done
start=$(date +%s%N)
xdotool type --delay 120 "${words[*]} "
typed=$(( ($(date +%s%N) - start) / 1000000 ))
kill -9 "$DIARY_PID"
killed=$(( ($(date +%s%N) - start) / 1000000 ))
# The keys came at an even pace: when each word was complete.
times=()
for i in "${!words[@]}"; do times+=($((typed * (i + 1) / ${#words[@]}))); done
diary_ended || e2e_fail "the program still runs after kill -9"

copy=$(recovery_copies | head -n 1)
[ -n "$copy" ] || e2e_fail "no recovery copy after $killed ms of typing"
# Typed at least 5.8 s before the kill: in the copy.
missing=()
for i in "${!words[@]}"; do
    if [ "${times[$i]}" -lt $((killed - 5800)) ]; then
        grep -aq "${words[$i]}" "$copy" || missing+=("${words[$i]}@${times[$i]}ms")
    fi
done
[ ${#missing[@]} -eq 0 ] ||
    e2e_fail "killed at ${killed} ms; the copy lacks words typed long before: ${missing[*]}"
echo "PASS: ${#words[@]} words typed for ${killed} ms; the copy holds all but the last 5.8 s"
