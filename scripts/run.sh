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

wine "$exe" </dev/null >/dev/null 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^A Tamsel Diary$' 2>/dev/null | tail -n 1 || true)
    [ -n "$win" ] && break
    # The splash screen comes first while it is switched on: take it too.
    sleep 0.2
done
[ -n "$win" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 1
import -window root "$shot"
say "screenshot written to $shot"
xdotool windowactivate --sync "$win" key Escape 2>/dev/null || xdotool key --window "$win" Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill "$pid" 2>/dev/null || true
