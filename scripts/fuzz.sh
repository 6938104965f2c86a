#!/bin/sh
# Runs the diary reader's fuzzer for the given seconds (default 60) over a
# working copy of the seed corpus. Exits non-zero when it finds a crash, an
# overrun, undefined behaviour, a leak or a hang.
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

missing=
command -v clang++-14 >/dev/null 2>&1 || missing="$missing clang-14"
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || missing="$missing libclang-rt-14-dev"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
if [ -n "$missing" ]; then
    apt-get install -y --no-install-recommends $missing
fi

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIARY_FUZZ=ON >/dev/null
cmake --build "$build" --target read_diary_fuzzer -j2

# The committed seeds stay as they are; what the fuzzer learns grows here.
mkdir -p "$build/corpus" "$build/artifacts"
cp "$root"/tests/fuzz/corpus/* "$build/corpus/"

"$build/read_diary_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -dict="$root/tests/fuzz/diary.dict" -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 "$build/corpus"
