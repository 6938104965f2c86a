# Shared set-up for the run and test commands: packages, builds, the Wine
# prefix and a virtual display. Sourced, not run.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEDEBUG=${WINEDEBUG:--all}
# Wine names files in the character set of the Unix locale: a name in any
# script needs UTF-8, which a bare environment (LANG unset) does not give.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8
fi

# The build folder (DIARY_BUILD_DIR, else build/) and its own Wine prefix,
# taken anew by every function so that a later export still counts.
use_build_dir() {
    BUILD=${DIARY_BUILD_DIR:-$ROOT/build}
    export WINEPREFIX=$BUILD/wineprefix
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
        -DHUNSPELL_ROOT="$BUILD/hunspell-win/prefix" >/dev/null
    cmake --build "$BUILD/win" -j"$(nproc)" "$@"
}

build_native() {
    use_build_dir
    cmake -S "$ROOT" -B "$BUILD/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$BUILD/native" -j"$(nproc)"
}

XVFB_PID=""
start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    say "no display given: running in a virtual display (Xvfb) on $DISPLAY"
}

# A persistent wineserver that holds none of our pipes, so that captured
# wine calls do not wait for its idle exit.
start_wine() {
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
    # One may be running already, from an earlier start in this prefix.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1
}

stop_all() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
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

# What the display holds, for a failing end-to-end test's log.
show_windows() {
    import -window root "${TMPDIR:-/tmp}/e2e-failure.png" 2>/dev/null
    echo "screen saved to ${TMPDIR:-/tmp}/e2e-failure.png; windows:"
    xdotool search --name '.' 2>/dev/null | while read -r w; do
        echo "  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

# For the end-to-end scripts: a fresh folder E2E_WORK and no splash screen;
# no diary opens at start-up. The folder and the settings go at exit, after
# the script's own e2e_cleanup_more when it defines one.
SETTINGS_KEY='HKCU\Software\Corvane\Tamsel Diary\Settings'
e2e_begin() {
    E2E_WORK=$(mktemp -d)
    trap e2e_cleanup EXIT
    wine reg add "$SETTINGS_KEY" /v SplashScreen /t REG_SZ /d FALSE /f </dev/null >/dev/null 2>&1
    wine reg delete "$SETTINGS_KEY" /v LoadPath /f </dev/null >/dev/null 2>&1
}

# As e2e_begin, with fixture.tmb in E2E_WORK made of the printf format's
# bytes, set as the diary to open at start-up.
e2e_fixture() {
    e2e_begin
    # shellcheck disable=SC2059 # the fixture's bytes are given as a format
    printf "$1" >"$E2E_WORK/fixture.tmb"
    local winpath
    winpath=$(winepath -w "$E2E_WORK/fixture.tmb" 2>/dev/null)
    wine reg add "$SETTINGS_KEY" /v LoadType /t REG_SZ /d Specify /f </dev/null >/dev/null 2>&1
    wine reg add "$SETTINGS_KEY" /v LoadPath /t REG_SZ /d "$winpath" /f </dev/null >/dev/null 2>&1
}

e2e_cleanup() {
    if declare -F e2e_cleanup_more >/dev/null; then e2e_cleanup_more; fi
    rm -rf "$E2E_WORK"
    wine reg delete "$SETTINGS_KEY" /f </dev/null >/dev/null 2>&1
}

e2e_fail() {
    echo "FAIL: $*"
    show_windows
    kill "$DIARY_PID" 2>/dev/null
    exit 1
}

# Starts the program (see start_diary) and moves the keys from the calendar
# into the entry edit. The program takes today from the clock: d1 m1 y1 hold
# the day before the start, which counts as well as the day after the check,
# should midnight pass in between.
e2e_start_in_edit() {
    read -r d1 m1 y1 < <(date '+%-d %-m %Y')
    start_diary "$1"
    [ -n "$DIARY_WINDOW" ] || e2e_fail "no window named 'A Tamsel Diary'"
    # The calendar has the focus; Tab reaches the edit, three more the Save button.
    xdotool key Tab
    sleep 0.3
}

# From the entry edit: Tab to the Save button, press it, and close with Esc.
e2e_save_and_quit() {
    xdotool key Tab Tab Tab
    sleep 0.3
    xdotool key space
    sleep 1
    xdotool key Escape
    diary_ended || e2e_fail "the program still runs after Esc (a save prompt means Save did not save)"
}

# Waits up to 10 s for a visible window with this exact title.
wait_window() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

# The visible window with this exact title gets the keys.
focus_window() {
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && timeout 5 xdotool windowfocus --sync "$w" >/dev/null 2>&1
    sleep 0.3
}
