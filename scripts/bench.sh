#!/bin/sh
# Builds the diary file benchmark without sanitizers, optimised, and runs it.
# Extra arguments go to Google Benchmark (e.g. --benchmark_filter=Load).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench

if ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends libbenchmark-dev
fi

cmake -S "$root" -B "$build" -DDIARY_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target diary_bench -j2
"$build/diary_bench" --benchmark_counters_tabular=true "$@"
