# Shared set-up for the run and test commands: packages, builds, the Wine
# prefix and a virtual display. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
# Wine names files in the character set of the Unix locale: a name in any
# script needs UTF-8, which a bare environment (LANG unset) does not give.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8
fi

# The Wine session a test runs in: the id of the "wine" slot that ctest gave
# it from the slots start_wine_sessions lists (CTEST_RESOURCE_GROUP_0_WINE is
# then "id:1,slots:1"), else 0, the build's own.
wine_session() {
    local slot=${CTEST_RESOURCE_GROUP_0_WINE:-id:0}
    slot=${slot#id:}
    echo "${slot%%,*}"
}

# The Wine prefix of a session: the build's own for 0, a copy for the others.
wine_prefix() {
    if [ "$1" = 0 ]; then echo "$BUILD/wineprefix"; else echo "$BUILD/wineprefix-$1"; fi
}

# The build folder (DIARY_BUILD_DIR, else build/) and the Wine prefix of the
# session, taken anew by every function so that a later export still
# counts. A session other than 0 has its own display too, the one its slot
# holds in DIARY_WINE_DISPLAYS, so that tests side by side share no
# registry, temporary folder, focus or keyboard map.
use_build_dir() {
    BUILD=${DIARY_BUILD_DIR:-$ROOT/build}
    local session displays
    session=$(wine_session)
    export WINEPREFIX
    WINEPREFIX=$(wine_prefix "$session")
    if [ "$session" != 0 ]; then
        read -ra displays <<<"${DIARY_WINE_DISPLAYS:-}"
        export DISPLAY=${displays[$session]:-}
    fi
}
use_build_dir
# No Mono or Gecko installers: the program needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

PACKAGES=(cmake make g++ googletest libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
          mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          wine wine64 fonts-wine xvfb xauth imagemagick xdotool x11-utils
          clang libclang-rt-14-dev
          libsodium-dev pkg-config dpkg-dev autoconf automake libtool
          libminizip-dev libyaml-dev unicode-cldr-core zip
          libhunspell-dev hunspell-en-us)

say() { echo "==> $*" >&2; }

ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# An apt configuration of our own in the folder given, whose deb-src entries
# are the machine's deb entries, so that "apt-get source" works without
# touching the system's apt set-up; its options are left in apt_options and
# its package lists are fetched.
source_apt() {
    local apt_dir=$1 f
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
    # One-line entries: "deb [options] uri suite components" becomes deb-src.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done | sort -u >"$apt_dir/sources.list"
    # deb822 stanzas whose Types hold deb, with Types deb-src and the rest
    # kept; comments and stanzas marked "Enabled: no" are left out.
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
}

build_windows() {
    use_build_dir
    # The static libsodium, built once into the build folder.
    DIARY_BUILD_DIR=$BUILD "$ROOT/scripts/sodium-win.sh"
    # zlib, minizip and libyaml for the import, the same way.
    DIARY_BUILD_DIR=$BUILD "$ROOT/scripts/import-libs-win.sh"
    # Hunspell for the spelling where Windows has no engine of its own.
    DIARY_BUILD_DIR=$BUILD "$ROOT/scripts/hunspell-win.sh"
    cmake -S "$ROOT" -B "$BUILD/win" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DSODIUM_ROOT="$BUILD/libsodium-win/prefix" -DNATIVE_TMB="$BUILD/native/tmb" \
        -DIMPORT_LIBS_ROOT="$BUILD/import-libs-win/prefix" \
        -DWINE_SESSIONS_FILE="$BUILD/wine-sessions.json" \
        -DHUNSPELL_ROOT="$BUILD/hunspell-win/prefix" >/dev/null
    cmake --build "$BUILD/win" -j"$(nproc)" "$@"
}

build_native() {
    use_build_dir
    cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$BUILD/native" -j"$(nproc)"
}

# The virtual displays started here, and the prefixes whose wineserver
# start_wine_sessions started, for stop_all.
XVFB_PIDS=()
SESSION_PREFIXES=()

# Starts Xvfb on a free display number; the display in NEW_DISPLAY.
new_display() {
    local n=90 pid
    for _ in $(seq 20); do
        while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 50); do
            DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        # Another run may have taken the number in between: the next one.
        if kill -0 "$pid" 2>/dev/null; then
            XVFB_PIDS+=("$pid")
            NEW_DISPLAY=":$n"
            return 0
        fi
        wait "$pid" 2>/dev/null
        n=$((n + 1))
    done
    say "no virtual display could be started (Xvfb)"
    return 1
}

start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    new_display
    export DISPLAY=$NEW_DISPLAY
    say "no display given: running in a virtual display (Xvfb) on $DISPLAY"
}

# Makes the build's Wine prefix once.
make_wine_prefix() {
    use_build_dir
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "creating the Wine prefix $WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
        # Without a window manager Wine draws captions only for unmanaged windows.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
        wineserver -w
    fi
}

# A persistent wineserver in the prefix that holds none of our pipes, so
# that captured wine calls do not wait for its idle exit.
start_wineserver() {
    # One may be running already, from an earlier start in this prefix.
    WINEPREFIX=$1 wineserver -p </dev/null >/dev/null 2>&1 || true
    WINEPREFIX=$1 wine cmd /c exit </dev/null >/dev/null 2>&1
}

start_wine() {
    make_wine_prefix
    start_wineserver "$WINEPREFIX"
}

# For the Windows tests: as many Wine sessions side by side as asked, each
# with its own prefix (the first is the build's own; the others are made
# once as its copies), its own persistent wineserver and its own virtual
# display; session 0 takes the display given by start_display. ctest hands
# them out as the slots of the resource "wine" listed in
# $BUILD/wine-sessions.json, one to each test that asks for one.
start_wine_sessions() {
    local count=$1 session prefix displays=("$DISPLAY") slots=""
    make_wine_prefix
    for ((session = 1; session < count; session++)); do
        prefix=$(wine_prefix "$session")
        if [ ! -f "$prefix/system.reg" ]; then
            say "copying the Wine prefix to $prefix"
            rm -rf "$prefix"
            cp -a "$WINEPREFIX" "$prefix"
        fi
        new_display
        displays+=("$NEW_DISPLAY")
    done
    for ((session = 0; session < count; session++)); do
        prefix=$(wine_prefix "$session")
        start_wineserver "$prefix"
        SESSION_PREFIXES+=("$prefix")
        slots+="${slots:+, }{\"id\": \"$session\", \"slots\": 1}"
    done
    export DIARY_WINE_DISPLAYS="${displays[*]}"
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": [%s]}]}\n' "$slots" \
        >"$BUILD/wine-sessions.json"
    say "Wine sessions for the Windows tests on the displays ${displays[*]}"
}

stop_all() {
    local prefix pid
    if [ ${#SESSION_PREFIXES[@]} -eq 0 ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    for prefix in "${SESSION_PREFIXES[@]}"; do
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    done
    for pid in "${XVFB_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

# Starts the Windows program under Wine in the background (its process id in
# DIARY_PID) and waits for the main window "A Tamsel Diary" (its X window in
# DIARY_WINDOW, empty when it did not appear within 30 seconds). A second
# argument names a function run once if the splash screen shows first.
start_diary() {
    local title='^A Tamsel Diary$'
    # A window of an earlier run may linger a moment after its program ended.
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name "$title" 2>/dev/null)" ] && break
        sleep 0.2
    done
    wine "$1" </dev/null >/dev/null 2>&1 &
    DIARY_PID=$!
    start_diary_window "${2:-}"
}

# Waits for the main window of the program that runs (see start_diary).
start_diary_window() {
    local title='^A Tamsel Diary$' on_splash=${1:-} splash
    DIARY_WINDOW=""
    for _ in $(seq 150); do
        DIARY_WINDOW=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | tail -n 1 || true)
        [ -n "$DIARY_WINDOW" ] && break
        if [ -n "$on_splash" ]; then
            # The splash screen is the program's one window without a title.
            splash=$(xdotool search --onlyvisible --name '^$' 2>/dev/null | tail -n 1 || true)
            if [ -n "$splash" ]; then
                "$on_splash"
                on_splash=""
            fi
        fi
        sleep 0.2
    done
    # Keys go through XTEST to the focused window, as a keyboard's would.
    [ -n "$DIARY_WINDOW" ] && { sleep 0.5; timeout 5 xdotool windowfocus --sync "$DIARY_WINDOW" >/dev/null 2>&1; }
    return 0
}

# True once the program started by start_diary has ended (waits up to 20 s).
diary_ended() {
    for _ in $(seq 100); do
        kill -0 "$DIARY_PID" 2>/dev/null || return 0
        sleep 0.2
    done
    return 1
}
