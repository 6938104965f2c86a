# Shared steps of the end-to-end scripts, which drive the real diary.exe
# under Wine from outside as a user would. Sourced, not run; it brings in
# scripts/common.sh (the prefix, start_diary and diary_ended).
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"

# What the display holds, for a failing end-to-end test's log.
# Each script's picture has its own name: scripts run side by side.
show_windows() {
    local shot
    shot="${TMPDIR:-/tmp}/e2e-failure-$(basename "$0" .sh).png"
    import -window root "$shot" 2>/dev/null
    echo "screen saved to $shot; windows:"
    xdotool search --name '.' 2>/dev/null | while read -r w; do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

# For the end-to-end scripts: a fresh folder E2E_WORK and no splash screen;
# no diary opens at start-up. The folder and the settings go at exit, after
# the script's own e2e_cleanup_more when it defines one.
SETTINGS_KEY='HKCU\Software\Corvane\Tamsel Diary\Settings'
e2e_begin() {
    E2E_WORK=$(mktemp -d)
    trap e2e_cleanup EXIT
    wine reg add "$SETTINGS_KEY" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
    wine reg delete "$SETTINGS_KEY" /v LoadPath /f </dev/null >/dev/null 2>&1
}

# As e2e_begin, with fixture.tmb in E2E_WORK made of the printf format's
# bytes, set as the diary to open at start-up.
e2e_fixture() {
    e2e_begin
    # shellcheck disable=SC2059 # the fixture's bytes are given as a format
    printf "$1" >"$E2E_WORK/fixture.tmb"
    local winpath
    winpath=$(winepath -w "$E2E_WORK/fixture.tmb" 2>/dev/null)
    wine reg add "$SETTINGS_KEY" /v LoadType /t REG_SZ /d Specify /f </dev/null >/dev/null 2>&1
    wine reg add "$SETTINGS_KEY" /v LoadPath /t REG_SZ /d "$winpath" /f </dev/null >/dev/null 2>&1
}

e2e_cleanup() {
    if declare -F e2e_cleanup_more >/dev/null; then e2e_cleanup_more; fi
    rm -rf "$E2E_WORK"
    wine reg delete "$SETTINGS_KEY" /f </dev/null >/dev/null 2>&1
}

e2e_fail() {
    echo "FAIL: $*"
    show_windows
    kill "$DIARY_PID" 2>/dev/null
    exit 1
}

# Starts the program (see start_diary) and moves the keys from the calendar
# into the entry edit. The program takes today from the clock: d1 m1 y1 hold
# the day before the start, which counts as well as the day after the check,
# should midnight pass in between.
e2e_start_in_edit() {
    read -r d1 m1 y1 < <(date '+%-d %-m %Y')
    start_diary "$1"
    [ -n "$DIARY_WINDOW" ] || e2e_fail "no window named 'A Tamsel Diary'"
    # The calendar has the focus; Tab reaches the edit, three more the Save button.
    xdotool key Tab
    sleep 0.3
}

# From the entry edit: Tab to the Save button, press it, and close with Esc.
e2e_save_and_quit() {
    xdotool key Tab Tab Tab
    sleep 0.3
    xdotool key space
    sleep 1
    xdotool key Escape
    diary_ended || e2e_fail "the program still runs after Esc (a save prompt means Save did not save)"
}

# Waits up to 10 s for a visible window with this exact title.
wait_window() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

# The visible window with this exact title gets the keys.
focus_window() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1
    sleep 0.3
}
