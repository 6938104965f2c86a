#!/usr/bin/env bash
# Cross-compiles the static libraries the import reads with, for the Windows
# build, once from Debian's own source packages: zlib, minizip (its ZIP
# reader) and libyaml. The result stays in $BUILD/import-libs-win/prefix and
# a later run only checks that it is there. The sources come through an apt
# configuration of our own inside the build folder, as for libsodium, so the
# system's apt set-up is never touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

work=$BUILD/import-libs-win
prefix=$work/prefix
[ -f "$prefix/.done" ] && exit 0

ensure_packages dpkg-dev mingw-w64 gcc-mingw-w64-x86-64-posix
say "building static zlib, minizip and libyaml for Windows in $work (once)"
rm -rf "$work"
mkdir -p "$work/src" "$prefix/include/minizip" "$prefix/lib"
source_apt "$work/apt"
# The versions the native build links, from the installed binary packages:
# the same code on both systems, and a version the archive still holds.
ensure_packages zlib1g-dev libminizip-dev libyaml-dev
version_of() { dpkg-query -W -f='${Version}' "$1"; }
(cd "$work/src" && apt-get "${apt_options[@]}" -qq source "zlib=$(version_of zlib1g)" \
    "minizip=$(version_of libminizip1)" "libyaml=$(version_of libyaml-0-2)" >/dev/null)

source_of() {
    local dir
    dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    [ -n "$dir" ] || { echo "apt-get source gave no $1 folder" >&2; exit 1; }
    echo "$dir"
}
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar

# zlib: the library's sources are the top folder's (Debian's source leaves
# out the makefiles for Windows).
zlib=$(source_of zlib)
mkdir -p "$work/obj/zlib"
for f in "$zlib"/*.c; do
    $cc -O2 -c "$f" -o "$work/obj/zlib/$(basename "$f" .c).o"
done
$ar rcs "$prefix/lib/libz.a" "$work"/obj/zlib/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

# minizip: only the reader, unzip.c over ioapi.c, as a static library.
minizip=$(source_of minizip)
mkdir -p "$work/obj/minizip"
for f in unzip ioapi; do
    $cc -O2 -I"$prefix/include" -c "$minizip/$f.c" -o "$work/obj/minizip/$f.o"
done
$ar rcs "$prefix/lib/libminizip.a" "$work"/obj/minizip/*.o
cp "$minizip/unzip.h" "$minizip/ioapi.h" "$prefix/include/minizip/"

# libyaml: its sources with the version its package declares; no DLL.
yaml=$(source_of libyaml)
version=$(sed -n -E 's/^m4_define\(\[YAML_(MAJOR|MINOR|PATCH)\],[[:space:]]*([0-9]+)\).*/\2/p' \
    "$yaml/configure.ac" | paste -sd.)
IFS=. read -r major minor patch <<<"$version"
mkdir -p "$work/obj/yaml"
for f in "$yaml"/src/*.c; do
    $cc -O2 -I"$yaml/include" -DYAML_DECLARE_STATIC -DYAML_VERSION_MAJOR="$major" \
        -DYAML_VERSION_MINOR="$minor" -DYAML_VERSION_PATCH="$patch" \
        -DYAML_VERSION_STRING="\"$version\"" -c "$f" -o "$work/obj/yaml/$(basename "$f" .c).o"
done
$ar rcs "$prefix/lib/libyaml.a" "$work"/obj/yaml/*.o
cp "$yaml/include/yaml.h" "$prefix/include/"

touch "$prefix/.done"
say "zlib, minizip and libyaml for Windows are in $prefix"
