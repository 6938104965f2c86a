#!/usr/bin/env bash
# Builds the diary file, export, whole-process, password, import and reading
# benchmarks without sanitizers, optimised, and runs them; then the password,
# versions and import benchmarks of the Windows build under Wine (the key
# derivation and the refusal of hostile imports have targets there too). Each
# case runs five times and the medians are shown, as a machine shared with
# other work gives noisy single runs; the targets printed at the end come from
# those medians. Extra arguments go to Google Benchmark and
# override these (e.g. --benchmark_filter=Load --benchmark_repetitions=9).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build=$BUILD/bench

ensure_packages "${PACKAGES[@]}"
cmake -S "$ROOT" -B "$build" -DDIARY_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target diary_bench export_bench process_bench protected_bench merge_bench import_bench reading_bench -j2
# The diaries it writes stay inside the build folder.
export DIARY_BENCH_DIR=$build/files
mkdir -p "$DIARY_BENCH_DIR"
"$build/diary_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
echo
"$build/export_bench"
echo
"$build/process_bench"
echo
"$build/protected_bench"
echo
"$build/merge_bench"
echo
"$build/import_bench"
echo
"$build/reading_bench"

echo
say "the password benchmark of the Windows build, under Wine"
build_windows --target protected_bench versions_bench import_bench
unset DISPLAY
trap stop_all EXIT
start_display
start_wine
mkdir -p "$BUILD/win/files"
(cd "$BUILD/win" && DIARY_BENCH_DIR="$BUILD/win/files" wine ./protected_bench.exe </dev/null)
echo
say "the cost of keeping versions, under Wine"
(cd "$BUILD/win" && DIARY_BENCH_DIR="$BUILD/win/files" wine ./versions_bench.exe </dev/null)
echo
say "imports and the refusal of hostile files, under Wine"
(cd "$BUILD/win" && DIARY_BENCH_DIR="$BUILD/win/files" wine ./import_bench.exe </dev/null)
