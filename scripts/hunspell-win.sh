#!/usr/bin/env bash
# Cross-compiles a static Hunspell for the Windows build, once, from Debian's
# own source package: the spelling engine where Windows has no Spell Checking
# API of its own (Windows 7, Wine). The result stays in
# $BUILD/hunspell-win/prefix and a later run only checks that it is there.
# The source comes through an apt configuration of our own inside the build
# folder, as for libsodium, so the system's apt set-up is never touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

work=$BUILD/hunspell-win
prefix=$work/prefix
[ -f "$prefix/.done" ] && exit 0

ensure_packages dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix libhunspell-dev
say "building a static Hunspell for Windows in $work (once)"
rm -rf "$work"
mkdir -p "$work/src" "$work/obj" "$prefix/include/hunspell" "$prefix/lib"
source_apt "$work/apt"
# The version the native build links, from the installed binary package: the
# same engine on both systems, and a version the archive still holds.
version=$(dpkg-query -W -f='${Version}' libhunspell-dev)
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source "hunspell=$version" >/dev/null)

source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'hunspell-*' | head -n 1)
[ -n "$source_dir" ] || { echo "apt-get source gave no hunspell folder" >&2; exit 1; }
lib=$source_dir/src/hunspell
# The library alone: its sources need no configure step but the header
# that names its version, made here from the one the package declares.
upstream=${version#*:}
upstream=${upstream%%-*}
sed -e "s/@PACKAGE_VERSION@/$upstream/" -e "s/@VERSION@/$upstream/" -e "s/@HAVE_VISIBILITY@/0/" \
    "$lib/hunvisapi.h.in" >"$lib/hunvisapi.h"
# Its files are opened by a wide name given as "\\?\" and UTF-8, so that a
# dictionary folder in any script opens; upstream does so for MSVC alone,
# and MinGW-w64's runtime has the same calls.
sed -i 's/#if defined(_WIN32) \&\& defined(_MSC_VER)/#if defined(_WIN32)/' "$lib/csutil.cxx"
grep -q '^#if defined(_WIN32)$' "$lib/csutil.cxx" || { echo "csutil.cxx: no wide file names to switch on" >&2; exit 1; }
cxx=x86_64-w64-mingw32-g++-posix
pids=()
for f in "$lib"/*.cxx; do
    $cxx -O2 -std=c++11 -DHUNSPELL_STATIC -DBUILDING_LIBHUNSPELL -I"$lib" \
        -c "$f" -o "$work/obj/$(basename "$f" .cxx).o" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libhunspell.a" "$work"/obj/*.o
cp "$lib"/hunspell.hxx "$lib"/hunspell.h "$lib"/hunvisapi.h "$lib"/w_char.hxx "$lib"/atypes.hxx \
    "$prefix/include/hunspell/"
touch "$prefix/.done"
say "Hunspell for Windows is in $prefix"
