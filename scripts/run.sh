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
shoot_splash() {
    sleep 1
    import -window root "${shot%.png}-splash.png"
    say "splash screen written to ${shot%.png}-splash.png"
    xdotool key Tab space
}
start_diary "$exe" shoot_splash
[ -n "$DIARY_WINDOW" ] || { echo "the main window did not appear" >&2; kill "$DIARY_PID" 2>/dev/null; exit 1; }
sleep 1
import -window root "$shot"
say "screenshot written to $shot"
xdotool key Escape
diary_ended || kill "$DIARY_PID" 2>/dev/null
