#!/usr/bin/env bash
# Builds the diary and starts it under Wine. With a display it opens there;
# without one it runs in a virtual display (Xvfb).
#   --screenshot FILE   write a PNG of the main window to FILE, then close it
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

shot=""
while [ $# -gt 0 ]; do
    case "$1" in
        --screenshot) shot=$(realpath -m "$2"); shift 2 ;;
        *) echo "usage: $0 [--screenshot FILE.png]" >&2; exit 2 ;;
    esac
done

ensure_packages "${PACKAGES[@]}"
build_windows --target diary
exe="$BUILD/win/diary.exe"

trap stop_all EXIT
start_display
start_wine

if [ -z "$shot" ]; then
    wine "$exe"
    exit 0
fi

# At a first start the splash screen comes before the main window: it is
# shot too, then closed with its OK button (the check box left as it is, so
# nothing is written).
wine "$exe" </dev/null >/dev/null 2>&1 &
DIARY_PID=$!
for _ in $(seq 40); do
    [ -n "$(xdotool search --onlyvisible --name '^A Tamsel Diary$' 2>/dev/null)" ] && break
    splash=$(xdotool search --onlyvisible --name '^$' 2>/dev/null | tail -n 1 || true)
    if [ -n "$splash" ]; then
        sleep 1
        import -window root "${shot%.png}-splash.png"
        say "splash screen written to ${shot%.png}-splash.png"
        xdotool key Tab space
        break
    fi
    sleep 0.25
done
start_diary_window
[ -n "$DIARY_WINDOW" ] || { echo "the main window did not appear" >&2; kill "$DIARY_PID" 2>/dev/null; exit 1; }
sleep 1
import -window root "$shot"
say "screenshot written to $shot"
xdotool key Escape
diary_ended || kill "$DIARY_PID" 2>/dev/null
