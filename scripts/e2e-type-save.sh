#!/usr/bin/env bash
# End to end: the real diary.exe opens the diary that the settings name,
# today's entry is typed from the keyboard, Save is pressed, the program is
# closed, and the file's bytes are checked.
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

printf '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80' >"$work/fixture.tmb"
winpath=$(winepath -w "$work/fixture.tmb" 2>/dev/null)
wine reg add "$key" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg add "$key" /v LoadType /t REG_SZ /d Specify /f </dev/null >/dev/null 2>&1
wine reg add "$key" /v LoadPath /t REG_SZ /d "$winpath" /f </dev/null >/dev/null 2>&1

start_diary "$1"
[ -n "$DIARY_WINDOW" ] || fail "no window named 'A Tamsel Diary'"
# The calendar has the focus; Tab reaches the edit, three more the Save button.
xdotool key Tab
sleep 0.3
xdotool type --delay 50 'Typed at the keyboard'
sleep 0.3
xdotool key Tab Tab Tab
sleep 0.3
xdotool key space
sleep 1
xdotool key Escape
diary_ended || fail "the program still runs after Esc (a save prompt means Save did not save)"

read -r d m y < <(date '+%-d %-m %Y')
expected=$(printf '3\x805\x803\x802002\x80Hi\x80%s\x80%s\x80%s\x80Typed at the keyboard\x8098\x8098\x809999\x80milk\x80' "$d" "$m" "$y" | od -An -tx1)
actual=$(od -An -tx1 "$work/fixture.tmb")
if [ "$expected" != "$actual" ]; then
    echo "FAIL: the saved file differs"
    echo "expected: $expected"
    echo "actual:   $actual"
    exit 1
fi
echo "PASS: today's typed entry was saved byte for byte"
