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
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" \
    "$apt_dir/cache/archives/partial" "$work/src" "$prefix"

# One-line entries: "deb [options] uri suite components" becomes deb-src.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
done | sort -u >"$apt_dir/sources.list"

# deb822 stanzas whose Types hold deb, with Types deb-src and the rest kept;
# comments and stanzas marked "Enabled: no" are left out.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
        function flush() {
            if (binary && enabled && body != "")
                printf "Types: deb-src\n%s\n", body
            body = ""; binary = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1; next }
        tolower($1) == "enabled:" { if (tolower($2) == "no") enabled = 0; next }
        { body = body $0 "\n" }
        END { flush() }
    ' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done

apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache")
# As root, apt would hand downloads to its sandbox user, who may not write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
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
