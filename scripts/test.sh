#!/usr/bin/env bash
# Builds both builds and runs every test: the native suite, the Windows
# suite under Wine in a virtual display, and a short fuzzing run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${PACKAGES[@]}"
say "native build"
build_native
say "Windows build"
build_windows

# Always a virtual display of our own: tests must not depend on a desktop.
unset DISPLAY
trap stop_all EXIT
start_display
start_wine

status=0
say "native tests"
(cd "$BUILD/native" && ctest --output-on-failure -j2) || status=1
say "Windows tests under Wine"
(cd "$BUILD/win" && ctest --output-on-failure) || status=1
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
    say "fuzzing the diary reader"
    "$ROOT/scripts/fuzz.sh" "${DIARY_FUZZ_SECONDS:-60}" || status=1
fi
exit $status
