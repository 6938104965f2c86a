#!/usr/bin/env bash
# End to end: the real diary.exe opens the diary that the settings name,
# today's entry is typed from the keyboard, Save is pressed, the program is
# closed, and the file's bytes are checked.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exe=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80' >"$work/fixture.tmb"
winpath=$(winepath -w "$work/fixture.tmb" 2>/dev/null)
key='HKCU\Software\Corvane\Tamsel Diary\Settings'
wine reg add "$key" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
wine reg add "$key" /v LoadType /t REG_SZ /d Specify /f </dev/null >/dev/null 2>&1
wine reg add "$key" /v LoadPath /t REG_SZ /d "$winpath" /f </dev/null >/dev/null 2>&1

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
fail() {
    echo "FAIL: $*"
    echo "windows on the display:"
    xdotool search --name '.' 2>/dev/null | while read -r w; do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
    kill "$pid" 2>/dev/null
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1
    exit 1
}
[ -n "$win" ] || fail "no window named 'A Tamsel Diary'"
sleep 0.5
# Keys go through XTEST to the focused window, as a keyboard's would.
timeout 5 xdotool windowfocus --sync "$win" >/dev/null 2>&1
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
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after Esc (a save prompt means Save did not save)"
wine reg delete "$key" /f </dev/null >/dev/null 2>&1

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
