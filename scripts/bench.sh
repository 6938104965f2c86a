#!/bin/sh
# Builds the diary file benchmark without sanitizers, optimised, and runs it.
# Each case runs five times and the medians are shown, as a machine shared
# with other work gives noisy single runs; the loading targets printed at the
# end come from those medians. Extra arguments go to Google Benchmark and
# override these (e.g. --benchmark_filter=Load --benchmark_repetitions=9).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench

if ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends libbenchmark-dev
fi

cmake -S "$root" -B "$build" -DDIARY_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target diary_bench -j2
"$build/diary_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
