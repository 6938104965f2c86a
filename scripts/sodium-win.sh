#!/usr/bin/env bash
# Cross-compiles a static libsodium for the Windows build from Debian's own
# source package, once: the result stays in $BUILD/libsodium-win/prefix and a
# later run only checks that it is there. The source comes through an apt
# configuration of our own inside the build folder, whose deb-src entries are
# the machine's deb entries, so the system's apt set-up is never touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

work=$BUILD/libsodium-win
prefix=$work/prefix
[ -f "$prefix/.done" ] && exit 0

ensure_packages dpkg-dev autoconf automake libtool mingw-w64 gcc-mingw-w64-x86-64-posix make
say "building a static libsodium for Windows in $work (once)"
rm -rf "$work"
mkdir -p "$work/src" "$prefix"
source_apt "$work/apt"
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source libsodium >/dev/null)

source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)
[ -n "$source_dir" ] || { echo "apt-get source gave no libsodium folder" >&2; exit 1; }
cd "$source_dir"
# Debian's source holds no generated configure; its own build makes one so.
autoreconf -fi >/dev/null 2>&1
./configure --host=x86_64-w64-mingw32 --disable-shared --prefix="$prefix" \
    CC=x86_64-w64-mingw32-gcc-posix >/dev/null
make -j"$(nproc)" >/dev/null
make install >/dev/null
touch "$prefix/.done"
say "libsodium for Windows is in $prefix"
