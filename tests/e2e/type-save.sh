#!/usr/bin/env bash
# End to end: the real diary.exe opens the diary that the settings name,
# today's entry is typed from the keyboard, Save is pressed, the program is
# closed, and the file's bytes are checked.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

e2e_fixture '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80'

e2e_start_in_edit "$1"
xdotool type --delay 50 'Typed at the keyboard'
sleep 0.3
e2e_save_and_quit

read -r d2 m2 y2 < <(date '+%-d %-m %Y')
saved() {
    printf '3\x805\x803\x802002\x80Hi\x80%s\x80%s\x80%s\x80Typed at the keyboard\x8098\x8098\x809999\x80milk\x80' "$1" "$2" "$3" | od -An -tx1
}
actual=$(od -An -tx1 "$E2E_WORK/fixture.tmb")
if [ "$actual" != "$(saved "$d1" "$m1" "$y1")" ] && [ "$actual" != "$(saved "$d2" "$m2" "$y2")" ]; then
    echo "FAIL: the saved file differs"
    echo "expected: $(saved "$d2" "$m2" "$y2")"
    echo "actual:   $actual"
    exit 1
fi
echo "PASS: today's typed entry was saved byte for byte"
