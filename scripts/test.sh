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
passed=0
failed=0
# Runs one suite's ctest and adds its counts to the totals.
run_suite() {
    local log="$BUILD/$1-ctest.log" rc line total bad
    set +e
    (cd "$BUILD/$1" && ctest --output-on-failure "${@:2}") 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    set -e
    [ "$rc" -eq 0 ] || status=1
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    if [ -z "$line" ]; then
        status=1
        return
    fi
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}
say "native tests"
run_suite native -j2
say "Windows tests under Wine"
run_suite win
say "fuzzing the diary reader"
if "$ROOT/scripts/fuzz.sh" "${DIARY_FUZZ_SECONDS:-60}"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    status=1
fi
echo "$passed passed, $failed failed"
exit $status
