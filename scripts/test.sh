#!/usr/bin/env bash
# Builds both builds and runs every test: the native suite, the Windows
# suite under Wine in a virtual display, and a short fuzzing run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${PACKAGES[@]}"
# What the checkout holds before the run: the tests must leave it so.
checkout_state() {
    git -C "$ROOT" status --porcelain --untracked-files=all 2>/dev/null | while IFS= read -r line; do
        local path=${line:3}
        printf '%s %s\n' "$line" "$(git -C "$ROOT" hash-object -- "$path" 2>/dev/null || echo gone)"
    done
}
is_checkout=false
git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1 && is_checkout=true
state_before=""
$is_checkout && state_before=$(checkout_state)
say "native build"
build_native
say "Windows build"
build_windows

# Always virtual displays of our own: tests must not depend on a desktop.
# The Windows tests run in DIARY_WINE_SESSIONS Wine sessions side by side.
sessions=${DIARY_WINE_SESSIONS:-2}
unset DISPLAY
trap stop_all EXIT
start_display
start_wine_sessions "$sessions"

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
# Each test takes one of the sessions listed in $BUILD/wine-sessions.json.
run_suite win -j"$sessions"
say "fuzzing the diary reader"
if "$ROOT/scripts/fuzz.sh" "${DIARY_FUZZ_SECONDS:-60}"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    status=1
fi
# Nothing new or changed in the checkout (build/ is ignored): on a clean
# checkout, as CI has, `git status --porcelain` is empty again.
if $is_checkout; then
    state_after=$(checkout_state)
    if [ "$state_after" != "$state_before" ]; then
        say "the run left new or changed files in the checkout:"
        diff <(printf '%s\n' "$state_before") <(printf '%s\n' "$state_after") | sed -n 's/^> //p' >&2
        failed=$((failed + 1))
        status=1
    fi
fi
echo "$passed passed, $failed failed"
exit $status
