#!/usr/bin/env bash
# End to end: the real diary.exe takes today's entry in three scripts and an
# emoji from the keyboard, saves it, and after a restart shows it again; the
# file holds it as UTF-8 behind its marker.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

text='Ωμέγα 日本 Жук é 😀'
# Its characters as key symbols. xdotool would map each character it cannot
# find on the keyboard to a spare key just before pressing it, and Wine may
# read the key before the new mapping; so they get keys of their own first.
keys=(U03A9 U03BC U03AD U03B3 U03B1 space U65E5 U672C space U0416 U0443 U043A space U00E9 space
      U1F600)
add_keys() {
    local spare=(I120 I121 I122 I123 I124 I125 I127 I130 I131 I132 I133 I134 I135 I136)
    local extra="" i=0 k
    for k in "${keys[@]}"; do
        [ "$k" = space ] && continue
        extra+="key <${spare[i]}> { [ $k ] };"$'\n'
        i=$((i + 1))
    done
    xkbcomp "$DISPLAY" "$E2E_WORK/original.xkb" 2>/dev/null || return 1
    # Into the symbols section, before the line that closes it.
    awk -v extra="$extra" '/^xkb_symbols/ { inside = 1 }
        inside && /^};/ { printf "%s", extra; inside = 0 } { print }' \
        "$E2E_WORK/original.xkb" >"$E2E_WORK/keys.xkb"
    xkbcomp "$E2E_WORK/keys.xkb" "$DISPLAY" 2>/dev/null || return 1
    sleep 1
}

# The keyboard map goes back as it was.
e2e_cleanup_more() {
    [ -f "$E2E_WORK/original.xkb" ] && xkbcomp "$E2E_WORK/original.xkb" "$DISPLAY" 2>/dev/null
}
e2e_fixture '1\x8098\x8098\x809999\x80milk\x80'
add_keys || e2e_fail "cannot add keys to the keyboard map"
e2e_start_in_edit "$1"
xdotool key --delay 200 "${keys[@]}"
sleep 0.5
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-typed.png"
e2e_save_and_quit

# The bytes of the diary with the entry of the day d m y: UTF-8 behind the
# pair 0x00 0x03, the emoji's last byte 0x80 stored as 0x00 0x01.
expect_file() {
    {
        printf '2\x80%s\x80%s\x80%s\x80\x00\x03' "$d" "$m" "$y"
        printf '%s' "$1" | sed 's/\xF0\x9F\x98\x80/\xF0\x9F\x98\x00\x01/g'
        printf '\x8098\x8098\x809999\x80milk\x80'
    } | od -An -tx1
}
check_file() {
    local actual
    actual=$(od -An -tx1 "$E2E_WORK/fixture.tmb")
    d=$d1 m=$m1 y=$y1
    [ "$(expect_file "$1")" = "$actual" ] && return 0
    read -r d m y < <(date '+%-d %-m %Y')
    if [ "$(expect_file "$1")" != "$actual" ]; then
        echo "FAIL: $2"
        echo "expected: $(expect_file "$1")"
        echo "actual:   $actual"
        exit 1
    fi
}
check_file "$text" "the saved file differs"

# After a restart the edit shows the entry again: one more character typed
# at its end, and the save holds the whole text read back from the edit.
start_diary "$1"
[ -n "$DIARY_WINDOW" ] || e2e_fail "no window after the restart"
xdotool key Tab
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 80 '!'
sleep 0.5
[ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT-reloaded.png"
e2e_save_and_quit
check_file "$text!" "after a restart the entry did not come back whole"
echo "PASS: text in three scripts and an emoji typed, saved, and shown again after a restart"
