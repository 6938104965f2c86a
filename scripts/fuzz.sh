#!/usr/bin/env bash
# Runs the diary reader's fuzzer for the given seconds (default 60) over a
# working copy of the seed corpus, then the protected reader's for a quarter
# of that (at least 5 s): most of its inputs fail authentication at once, so
# a short run reaches its paths; then each import reader's for as long, from
# its own seeds. Exits non-zero when any finds a crash, an overrun,
# undefined behaviour, a leak or a hang.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-60}
build=$BUILD/fuzz

ensure_packages cmake make clang libclang-rt-14-dev libsodium-dev pkg-config libminizip-dev libyaml-dev
cmake -S "$ROOT" -B "$build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIARY_FUZZ=ON >/dev/null
cmake --build "$build" --target read_diary_fuzzer protected_reader_fuzzer importjson_fuzzer \
    rednotebook_fuzzer datedfile_fuzzer zip_fuzzer -j2

# The committed seeds stay as they are; what the fuzzer learns grows here.
# The diary's seeds are the corpus folder's files; the import readers' are
# in its folders, one a reader.
seeds=$ROOT/tests/fuzz/corpus
mkdir -p "$build/corpus" "$build/artifacts"
find "$seeds" -maxdepth 1 -type f -exec cp {} "$build/corpus/" \;

"$build/read_diary_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -dict="$ROOT/tests/fuzz/diary.dict" -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 "$build/corpus"

# Its seeds: the plain ones behind a byte that picks the case (see the
# fuzzer): the bytes as a stream, as a stream past a whole chunk, as a
# round trip (also across a chunk's edge, and in small reads), and as a
# resealed header.
mkdir -p "$build/protected-corpus"
for seed in "$seeds"/*; do
    [ -f "$seed" ] || continue
    for mode in 00 01 02 0a 06 03; do
        { printf "\\x$mode"; cat "$seed"; } >"$build/protected-corpus/$mode-$(basename "$seed")"
    done
done
# A key header of the smallest allowed limits (1 pass, 8 KiB), for the
# resealed case: the wrapped key and the stream behind it are zeros.
{ printf '\00399999999\000\001\002\001\000\000\000\000\040\000\000\000\000\000\000'
  head -c 200 /dev/zero; } >"$build/protected-corpus/03-header"
protected_seconds=$((seconds / 4 > 5 ? seconds / 4 : 5))
"$build/protected_reader_fuzzer" -max_total_time="$protected_seconds" -timeout=10 -max_len=8192 \
    -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$build/protected-corpus"

# The import's readers, a quarter of the time each (at least 5 s), each from
# small real files of its formats (Day One, Mini Diary, jrnl and the own
# JSON; a RedNotebook month; dated texts, their name on the first line; ZIPs
# of each), so that even a short run reaches past the first checks.
for reader in importjson rednotebook datedfile zip; do
    mkdir -p "$build/$reader-corpus"
    cp "$seeds/$reader"/* "$build/$reader-corpus/"
    "$build/${reader}_fuzzer" -max_total_time="$protected_seconds" -timeout=10 -max_len=8192 \
        -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
        "$build/$reader-corpus"
done
