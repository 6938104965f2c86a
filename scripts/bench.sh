#!/usr/bin/env bash
# Builds the diary file, export, whole-process and password benchmarks
# without sanitizers, optimised, and runs them. Each case runs five times and
# the medians are shown, as a machine shared with other work gives noisy
# single runs; the targets printed at the end come from those medians. Extra
# arguments go to Google Benchmark and override these (e.g.
# --benchmark_filter=Load --benchmark_repetitions=9).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build=$BUILD/bench

ensure_packages cmake make g++ libbenchmark-dev libcli11-dev nlohmann-json3-dev
cmake -S "$ROOT" -B "$build" -DDIARY_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target diary_bench export_bench process_bench protected_bench -j2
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
