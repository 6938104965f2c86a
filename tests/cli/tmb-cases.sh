#!/usr/bin/env bash
# One case of the tmb tool, run as a user would: its exit code, its message
# and the files it leaves. Usage: tmb-cases.sh CASE TMB..., where TMB... is
# the program with any emulator in front (Wine for tmb.exe).
set -u
case_name=$1
tmb=("${@:2}")
# Diary files as earlier builds wrote them.
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../common/fixtures" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# 5 March 2002 "Hi there" (two lines) and the to-do list "milk".
printf '2\x805\x803\x802002\x80Hi there\r\r\nsecond line\x8098\x8098\x809999\x80milk\x80' >sound.tmb
# The same cut inside the month of the second record (the to-do list's).
head -c 38 sound.tmb >cut.tmb

# A recovery copy: the header as data/copies/RecoveryCopy.h lays it out, then a
# diary file's bytes. copy_of DIARY [PATH [VERSION]]: the magic, the version
# (4 bytes), the stamp known (1), the diary's size and last write time (8
# each), the copy's time 2026-12-13 14:05:09 UTC (8, in 100 ns since 1601),
# the path's length (4) and the path in UTF-8, little-endian throughout,
# then (from version 2 on) the BLAKE2b-256 hash of all that. Version 2 by
# default, as an older build wrote it: the window's copies of version 4 open
# their stream with the base of the merge (tool_tests read those).
copy_fields() {
    local diary=$1 path=$2 version=$3
    local length
    length=$(printf '%s' "$path" | wc -c)
    printf 'Tamsel Diary Recovery\r\n\x1A'
    printf "\\x$(printf %02x "$version")\\x00\\x00\\x00"
    printf '\x01'
    local size
    size=$(wc -c <"$diary")
    printf "\\x$(printf %02x $((size & 255)))\\x$(printf %02x $((size >> 8 & 255)))\\x$(printf %02x $((size >> 16 & 255)))\\x00\\x00\\x00\\x00\\x00"
    printf '\x00\x40\x0d\x82\x33\x48\xdb\x01'
    printf '\x80\xd8\x59\xf6\x0a\x8b\xdd\x01'
    printf "\\x$(printf %02x "$length")\\x00\\x00\\x00"
    printf '%s' "$path"
}
copy_of() {
    local diary=$1 path=${2-} version=${3-2}
    copy_fields "$diary" "$path" "$version" >fields.bin
    cat fields.bin
    [ "$version" -eq 1 ] || printf "$(b2sum -l 256 fields.bin | cut -c1-64 | sed 's/../\\x&/g')"
    cat "$diary"
}
# Copies of the sound and the cut diary, named by a Windows path.
path='C:\Users\me\My Diary.tmb'
copy_of sound.tmb "$path" >copy.tmb
copy_of cut.tmb "$path" >cutcopy.tmb
# Cut inside the copy's time.
head -c 50 copy.tmb >cuthead.tmb

fail() {
    echo "FAIL: $*"
    echo "--- output:"
    cat out.txt
    exit 1
}

# expect CODE REGEX COMMAND...: the exit code and a line of the output
# (standard output and error together).
expect() {
    local code=$1 regex=$2
    shift 2
    # Never a terminal: a protected diary's password comes from a file here.
    "$@" </dev/null >out.txt 2>&1
    local got=$?
    # Windows ends its console lines with CR LF.
    sed -i 's/\r$//' out.txt
    [ "$got" -eq "$code" ] || fail "exit code $got, expected $code: $*"
    [ -z "$regex" ] || grep -Eq -- "$regex" out.txt || fail "no line matching /$regex/: $*"
}


# Protected diaries: the key header (291 bytes: the magic, version at 9,
# slot count at 10, the password's slot at 11 (its kind, the key derivation
# at 12, its passes at 13 and memory at 17, salt, nonce, wrapped key), the
# recovery key's slot at 113, the mac at 227, and at 259 the BLAKE2b-256
# hash of the bytes before it), the stream's header (24 bytes), then chunks
# of 65536 plain bytes plus 17.
printf 'correct horse\n' >pw.txt
printf 'wrong horse\n' >wrong.txt
# protect PLAIN OUT [PASSWORD_FILE]: made by the tool under test.
protect() {
    "${tmb[@]}" encrypt "$1" "$2" --password-file "${3-pw.txt}" </dev/null >out.txt 2>&1 ||
        fail "cannot protect $1"
}
# A diary of 40 entries of 4000 bytes, about 160 kB: three chunks protected.
make_big() {
    local i text
    text=$(printf 'x%.0s' $(seq 3990))
    {
        printf '40\x80'
        for i in $(seq 0 39); do
            printf '%d\x80%d\x802000\x80entry %02d %s\x80' $((i % 28 + 1)) $((i / 28 + 1)) "$i" "$text"
        done
    } >big.tmb
}
# put_byte FILE OFFSET HEX, flip_byte FILE OFFSET: change one byte in place.
put_byte() { printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
flip_byte() {
    local old
    old=$(od -An -tu1 -j"$2" -N1 "$1" | tr -d ' ')
    put_byte "$1" "$2" "$(printf %02x $((old ^ 1)))"
}
# reseal FILE: the header's hash made right again after a crafted change.
reseal() {
    local hash
    hash=$(head -c 259 "$1" | b2sum -l 256 | cut -c1-64)
    { head -c 259 "$1"; printf "$(sed 's/../\\x&/g' <<<"$hash")"; tail -c +292 "$1"; } >"$1.new"
    mv "$1.new" "$1"
}

# on_terminal ANSWER... -- COMMAND...: types each answer once the next
# prompt has shown; the terminal's output goes to term.txt.
on_terminal() {
    local answers=() pid n=0 answer
    while [ "$1" != -- ]; do answers+=("$1"); shift; done
    shift
    rm -f term.txt fifo && mkfifo fifo
    script -qfec "$(printf '%q ' "$@")" term.txt <fifo >/dev/null 2>&1 &
    pid=$!
    exec 3>fifo
    for answer in "${answers[@]}"; do
        n=$((n + 1))
        for _ in $(seq 100); do
            [ "$(grep -o 'assword[^:]*: ' term.txt 2>/dev/null | wc -l)" -ge $n ] && break
            sleep 0.1
        done
        printf '%s\n' "$answer" >&3
    done
    wait $pid
    local code=$?
    exec 3>&-
    sed -i 's/\r$//' term.txt
    cp term.txt out.txt
    return $code
}

# wait_prompt N: until the terminal (term.txt) has shown N prompts, 10 s at most.
wait_prompt() {
    for _ in $(seq 100); do
        [ "$(grep -o 'assword[^:]*: ' term.txt 2>/dev/null | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# echo_is on|off: the state of the terminal named in tty.txt, seen from outside.
echo_is() {
    local settings
    settings=$(stty -F "$(cat tty.txt)" -a 2>/dev/null) || return 1
    if [ "$1" = on ]; then
        tr ' ' '\n' <<<"$settings" | grep -qx echo
    else
        tr ' ' '\n' <<<"$settings" | grep -qx -- -echo
    fi
}
# on_prompt COMMAND...: starts the command on a terminal of its own, as
# on_terminal does, and returns once its prompt shows, the command's process
# id in tool_pid; answer TEXT types a line, finish waits for the end. The
# shell there runs the command and then after_tool, by default writing
# "exit N" and the terminal's settings (stty -a) to term.txt. The command
# runs in the foreground, as typed, and with Ctrl-C's usual action, which a
# script started in the background (as this one) ignores and hands down.
after_tool='echo "exit $?"; stty -a'
on_prompt() {
    rm -f term.txt fifo tty.txt shell.txt && mkfifo fifo
    script -qfec "tty >tty.txt; echo \$\$ >shell.txt; ${before_tool-} $(printf '%q ' env --default-signal=INT "$@"); $after_tool" \
        term.txt <fifo >/dev/null 2>&1 &
    script_pid=$!
    exec 3>fifo
    wait_prompt 1 || { exec 3>&-; fail "no prompt: $*"; }
    tool_pid=$(ps -o pid= --ppid "$(cat shell.txt)" | tr -d ' ')
    [ -n "$tool_pid" ] || fail "no process for $*"
}
answer() { printf '%s\n' "$1" >&3; }
finish() {
    local ended=""
    for _ in $(seq 100); do
        kill -0 "$script_pid" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    [ -n "$ended" ] || { kill "$tool_pid" "$script_pid" 2>/dev/null; fail "the command did not end"; }
    wait "$script_pid"
    exec 3>&-
    sed -i 's/\r$//' term.txt
    cp term.txt out.txt
}

# A diary to read back: the same date in two earlier years, a leap day and
# a 28 February of a year without one, tags in any script, two days in a
# row up to yesterday (today not written yet), and the to-do list, which is
# no day. 18 words on 6 days.
reading_diary() {
    local ago2 ago1
    ago2=$(date -d '2 days ago' '+%Y-%m-%d')
    ago1=$(date -d yesterday '+%Y-%m-%d')
    printf '{"format": "tamsel-diary", "version": 1, "entries": [
        {"date": "2015-12-15", "text": "Snow #dawn"},
        {"date": "2016-02-29", "text": "leap #workshop"},
        {"date": "2019-02-28", "text": "nor this #\u65e5\u8a18"},
        {"date": "2020-12-15", "text": "Harbour at #Dawn\\nsecond line"},
        {"date": "%s", "text": "day two"},
        {"date": "%s", "text": "day one #work"}], "todo": "#todo milk"}' "$ago2" "$ago1" >r.json
    "${tmb[@]}" import r.json "$1" </dev/null >out.txt 2>&1 || fail "cannot import the diary to read"
}

case $case_name in
version) expect 0 '^tmb 3\.0\.0\.1$' "${tmb[@]}" --version ;;
help)
    expect 0 'Exit codes: 0 done' "${tmb[@]}" --help
    expect 0 '5 wrong password' "${tmb[@]}" --help
    ;;
command_help)
    for command in check repair export import search encrypt decrypt merge versions stats tags \
        onthisday; do
        expect 0 'Exit codes' "${tmb[@]}" $command --help
    done
    expect 0 'html, md, txt or json' "${tmb[@]}" export --help
    for command in check repair export search encrypt decrypt versions; do
        expect 0 '--password-file' "${tmb[@]}" $command --help
    done
    ;;
no_command) expect 2 'subcommand' "${tmb[@]}" ;;
unknown_format) expect 2 'unknown format "pdf": use html, md, txt or json' \
    "${tmb[@]}" export sound.tmb --format pdf ;;
unknown_codepage) expect 2 'code page 437 is not known' \
    "${tmb[@]}" export sound.tmb --codepage 437 ;;
check_sound) expect 0 '^sound.tmb: sound: 1 entry, a to-do list, no alarm$' "${tmb[@]}" check sound.tmb ;;
check_damaged)
    expect 1 '^cut.tmb: damaged at byte 38, record 2 of 2: expected the month \(a number\), found the end of the file$' \
        "${tmb[@]}" check cut.tmb
    printf '1\x80x\x80' >letters.tmb
    expect 1 'byte 2, record 1 of 1: expected the day \(a number\), found "x"$' "${tmb[@]}" check letters.tmb
    ;;
check_missing) expect 3 'none.tmb: cannot open' "${tmb[@]}" check none.tmb ;;
repair)
    cp cut.tmb cut.before
    expect 0 'kept the 1 record before the damage in new.tmb; the rest of cut.tmb is lost' \
        "${tmb[@]}" repair cut.tmb new.tmb
    cmp -s cut.tmb cut.before || fail "the damaged file was written"
    expect 0 '^new.tmb: sound: 1 entry, no to-do list, no alarm$' "${tmb[@]}" check new.tmb
    ;;
repair_existing_out)
    echo keep >new.tmb
    expect 3 'new.tmb: already exists' "${tmb[@]}" repair cut.tmb new.tmb
    [ "$(cat new.tmb)" = keep ] || fail "the existing file was written"
    ;;
export_stdout)
    expect 0 '"format": "tamsel-diary"' "${tmb[@]}" export sound.tmb --format json
    expect 0 '^## Tuesday 5 March 2002' "${tmb[@]}" export sound.tmb --format md
    ;;
export_file)
    expect 0 '' "${tmb[@]}" export sound.tmb --format txt -o sound.txt
    [ ! -s out.txt ] || fail "output besides the file"
    printf 'sound\r\n\r\nTo-do list\r\nmilk\r\n\r\nTuesday 5 March 2002\r\nHi there\r\nsecond line\r\n\r\n' >expected.txt
    cmp expected.txt sound.txt >>out.txt || fail "the text export differs"
    ;;
export_over_input)
    # The diary itself under any name that reaches it: never written.
    mkdir x
    ln -s sound.tmb link.tmb
    ln sound.tmb hard.tmb
    cp sound.tmb sound.before
    for out in sound.tmb ./x/../sound.tmb "$dir/sound.tmb" link.tmb hard.tmb; do
        expect 3 "^tmb: $out: is the same file as sound.tmb; give another name$" \
            "${tmb[@]}" export sound.tmb --format html -o "$out"
        cmp -s sound.tmb sound.before || fail "the diary was written through $out"
    done
    [ -z "$(ls x)" ] && [ ! -e sound.tmb.tmb-new ] || fail "a file was left"
    # Read through a link, the diary is still the same file.
    expect 3 'sound.tmb: is the same file as link.tmb' "${tmb[@]}" export link.tmb -o sound.tmb
    cmp -s sound.tmb sound.before || fail "the diary was written through its link"
    ;;
export_to_folder)
    mkdir folder
    expect 3 '^tmb: folder: is a folder; give a file name$' "${tmb[@]}" export sound.tmb -o folder
    [ -z "$(ls folder)" ] && [ ! -e folder.tmb-new ] || fail "a file was written"
    ;;
export_over_other)
    # Another existing file is written over, as documented.
    echo old >other.html
    expect 0 '' "${tmb[@]}" export sound.tmb -o other.html
    grep -q 'Hi there' other.html || fail "other.html was not written"
    ;;
export_damaged) expect 4 'cut.tmb: damaged at byte 38.*tmb repair' "${tmb[@]}" export cut.tmb ;;
import_round_trip)
    "${tmb[@]}" export sound.tmb --format json -o sound.json
    expect 0 'wrote 1 entry to back.tmb' "${tmb[@]}" import sound.json back.tmb
    cmp sound.tmb back.tmb >>out.txt || fail "the imported diary differs"
    ;;
import_existing_out)
    "${tmb[@]}" export sound.tmb --format json -o sound.json
    expect 3 'sound.tmb: already exists' "${tmb[@]}" import sound.json sound.tmb
    ;;
import_bad_json)
    echo '{"format": "tamsel-diary", ' >bad.json
    expect 4 'bad.json: not valid JSON' "${tmb[@]}" import bad.json new.tmb
    [ ! -e new.tmb ] || fail "a diary was written"
    ;;
import_code_page)
    # A character outside the code page is kept, as UTF-8 behind 0x00 0x03.
    printf '{"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "\xe2\x86\x92 north"}]}' >arrow.json
    expect 0 'wrote 1 entry to new.tmb' "${tmb[@]}" import arrow.json new.tmb
    [ "$(od -An -tx1 new.tmb | tr -d ' \n')" = "$(printf '1\x8013\x8012\x802026\x80\x00\x03\xe2\x86\x92 north\x80' | od -An -tx1 | tr -d ' \n')" ] ||
        fail "new.tmb does not hold the arrow as UTF-8"
    ;;
import_jrnl)
    cat >jrnl.json <<'JSON'
{"tags": {}, "entries": [
 {"date": "2026-12-13", "time": "18:30", "title": "Evening.", "body": "Tea.\n", "starred": false},
 {"date": "2026-12-13", "time": "07:15", "title": "Morning.", "body": "Run\nthen coffee.", "starred": false},
 {"date": "2026-12-12", "time": "12:00", "title": "Saturday.", "body": "", "starred": false}]}
JSON
    expect 0 'wrote 2 entries to moved.tmb' "${tmb[@]}" import jrnl.json moved.tmb
    printf '2\x8012\x8012\x802026\x80Saturday.\x8013\x8012\x802026\x80Morning.\r\r\nRun\r\r\nthen coffee.\r\r\n\r\r\nEvening.\r\r\nTea.\x80' >expected.tmb
    cmp expected.tmb moved.tmb >>out.txt || fail "the jrnl diary differs"
    ;;
import_impossible_dates)
    # Days no calendar has, and an alarm minute no clock shows: the entry
    # is named and no diary written.
    for date in 2026-02-30 0000-01-01 9999-98-97; do
        printf '{"format": "tamsel-diary", "version": 1, "entries": [{"date": "%s", "text": "x"}]}' "$date" >bad.json
        expect 4 "bad.json: the entry of $date: no such day in the calendar" "${tmb[@]}" import bad.json new.tmb
        [ ! -e new.tmb ] || fail "a diary was written for $date"
    done
    for alarm in '2026-12-13 99:99' '2026-02-30 09:05'; do
        printf '{"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "%s", "time": "%s", "enabled": true, "message": "x"}}' $alarm >bad.json
        expect 4 "bad.json: the alarm: no such date and time as $alarm" "${tmb[@]}" import bad.json new.tmb
        [ ! -e new.tmb ] || fail "a diary was written for the alarm $alarm"
    done
    ;;
import_long_alarm_message)
    long=$(printf 'a%.0s' $(seq 101))
    printf '{"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-12-13", "time": "09:05", "enabled": true, "message": "%s"}}' "$long" >long.json
    expect 4 "long.json: the alarm's message: longer than the 100 characters" "${tmb[@]}" import long.json new.tmb
    [ ! -e new.tmb ] || fail "a diary was written"
    # 98 letters and an emoji (two UTF-16 units) are exactly what the dialog holds.
    printf '{"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-12-13", "time": "09:05", "enabled": true, "message": "%s\xf0\x9f\x98\x80"}}' "${long:3}" >full.json
    expect 0 'wrote 0 entries to new.tmb' "${tmb[@]}" import full.json new.tmb
    ;;
import_day_one)
    # Day One's export: a ZIP of the journal's JSON and its photos. 23:30 UTC
    # is the next day in Berlin; two entries of a day join in time order.
    mkdir dayone
    printf '{"metadata": {"version": "1.0"}, "entries": [
      {"creationDate": "2026-12-14T23:30:00Z", "timeZone": "Europe/Berlin", "text": "Late night"},
      {"creationDate": "2026-12-15T12:00:00Z", "timeZone": "Europe/Berlin", "text": "Lunch"},
      {"creationDate": "2026-06-01T10:00:00Z", "timeZone": "Asia/Calcutta", "text": "Old name"},
      {"creationDate": "2026-06-02T10:00:00Z", "timeZone": "Nowhere/Land", "text": "Lost"}]}' >dayone/Journal.json
    printf '\xff\xd8' >dayone/photo.jpeg
    (cd dayone && zip -q ../dayone.zip Journal.json photo.jpeg)
    expect 0 'importing 3 days from Day One: 3 new, 0 added' "${tmb[@]}" import dayone.zip new.tmb
    grep -q 'the time zone "Nowhere/Land" is not known here' out.txt || fail "the unknown zone is not named"
    expect 0 '^2026-12-15: ----- 00:30 -----$' "${tmb[@]}" search new.tmb "00:30"
    expect 0 '^2026-12-15: ----- 13:00 -----$' "${tmb[@]}" search new.tmb "13:00"
    expect 0 '^2026-06-01: Old name$' "${tmb[@]}" search new.tmb "Old name"
    expect 0 '^2026-06-02: Lost$' "${tmb[@]}" search new.tmb "Lost"
    # The JSON alone gives the same diary.
    expect 0 'importing 3 days from Day One' "${tmb[@]}" import dayone/Journal.json json.tmb
    cmp new.tmb json.tmb >>out.txt || fail "the ZIP and its JSON give different diaries"
    ;;
import_mini_diary)
    printf '{"metadata": {"application": "Mini Diary"}, "entries": {
      "2026-12-14": {"dateUpdated": "x", "title": "Snow", "text": "Cold \\u03a9"},
      "2026-02-30": {"dateUpdated": "x", "title": "", "text": "Never"}}}' >mini.json
    expect 0 'importing 1 day from Mini Diary: 1 new' "${tmb[@]}" import mini.json new.tmb
    grep -q 'mini.json: 2026-02-30: no such day in the calendar' out.txt || fail "the impossible day is not named"
    expect 0 '^2026-12-14: Snow$' "${tmb[@]}" search new.tmb snow
    expect 0 '^2026-12-14: Cold Ω$' "${tmb[@]}" search new.tmb cold
    ;;
import_rednotebook)
    mkdir -p rn/data
    printf '14: {text: "First\\nSecond"}\n3:\n  text: |\n    Block\n' >rn/data/2026-12.txt
    printf '1: {text: Jan}\n' >rn/data/2027-01.txt
    expect 0 'importing 3 days from RedNotebook: 3 new' "${tmb[@]}" import rn/data folder.tmb
    (cd rn/data && zip -q ../../backup.zip 2026-12.txt 2027-01.txt)
    expect 0 'importing 3 days from RedNotebook: 3 new' "${tmb[@]}" import backup.zip zip.tmb
    cmp folder.tmb zip.tmb >>out.txt || fail "the folder and its backup give different diaries"
    expect 0 '^2026-12-14: Second$' "${tmb[@]}" search zip.tmb second
    ;;
import_text_folder)
    mkdir -p texts/2026/12
    printf '\xef\xbb\xbf# Monday\nwords\n' >texts/2026/12/14.md
    printf 'Tuesday\r\n' >texts/20261215.txt
    printf 'Wednesday' >texts/2026-12-16.txt
    printf 'no date' >texts/readme.txt
    expect 0 'importing 3 days from text files: 3 new' "${tmb[@]}" import texts new.tmb
    grep -q 'readme.txt: not named by a date, left out' out.txt || fail "the undated file is not named"
    expect 0 '^2026-12-14: # Monday$' "${tmb[@]}" search new.tmb monday
    printf 'bad \xc3\x28' >texts/2026-12-17.txt
    expect 4 'texts: 2026-12-17.txt: not valid UTF-8 at byte 4' "${tmb[@]}" import texts bad.tmb
    [ ! -e bad.tmb ] || fail "a diary was written"
    ;;
import_into)
    # 2002-03-05 holds "Hi there" already: the imported text joins it once.
    mkdir texts
    printf 'Imported words' >texts/2002-03-05.txt
    printf 'A new day' >texts/2002-03-06.txt
    cp sound.tmb before.tmb
    expect 0 'importing 2 days from text files: 1 new, 1 added to existing entries, 0 already there' \
        "${tmb[@]}" import texts once.tmb --into sound.tmb
    cmp sound.tmb before.tmb >>out.txt || fail "the diary imported into was written"
    expect 0 '^2002-03-05: ----- Imported -----$' "${tmb[@]}" search once.tmb imported
    expect 0 '^2002-03-05: Hi there$' "${tmb[@]}" search once.tmb "hi there"
    expect 0 'sound: 2 entries, a to-do list' "${tmb[@]}" check once.tmb
    # Twice changes nothing.
    expect 0 'importing 2 days from text files: 0 new, 0 added to existing entries, 2 already there' \
        "${tmb[@]}" import texts twice.tmb --into once.tmb
    cmp once.tmb twice.tmb >>out.txt || fail "a second import changed the diary"
    # OUT is never the file or the diary.
    expect 3 'once.tmb: already exists' "${tmb[@]}" import texts once.tmb --into once.tmb
    cmp once.tmb twice.tmb >>out.txt || fail "the diary was written over"
    # JSON, the own form and jrnl's, adds to the diary like any other format.
    printf '{"format": "tamsel-diary", "version": 1, "entries": [{"date": "2002-03-07", "text": "Own"}]}' >own.json
    printf '{"entries": [{"date": "2002-03-07", "time": "10:00", "title": "Jrnl", "body": ""}]}' >jrnl.json
    for json in own jrnl; do
        expect 0 '1 new, 0 added' "${tmb[@]}" import $json.json $json.tmb --into sound.tmb
        expect 0 'sound: 2 entries, a to-do list' "${tmb[@]}" check $json.tmb
    done
    ;;
import_dry_run)
    mkdir texts
    printf 'Imported words' >texts/2002-03-05.txt
    expect 0 'would import 1 day from text files: 0 new, 1 added to existing entries' \
        "${tmb[@]}" import texts out.tmb --into sound.tmb --dry-run
    [ ! -e out.tmb ] || fail "a dry run wrote OUT"
    ;;
import_into_protected)
    protect sound.tmb p.tmb
    mkdir texts
    printf 'Secret words' >texts/2002-03-06.txt
    expect 2 'give the password' "${tmb[@]}" import texts out.tmb --into p.tmb
    [ ! -e out.tmb ] || fail "a diary was written without the password"
    expect 0 'protected by the same password' "${tmb[@]}" import texts out.tmb --into p.tmb --password-file pw.txt
    ! grep -aq 'Secret words' out.tmb || fail "the imported text is in plain"
    expect 0 '^2002-03-06: Secret words$' "${tmb[@]}" search out.tmb secret --password-file pw.txt
    ;;
import_bad_zip)
    printf '2026-12-14' >inside.txt
    zip -q plain.zip inside.txt
    # The entry's name made to climb out: "inside.txt" becomes "../ide.txt".
    sed 's#inside\.txt#\.\./ide\.txt#g' plain.zip >climb.zip
    expect 4 'climb.zip: the entry "../ide.txt" points out of the archive' "${tmb[@]}" import climb.zip new.tmb
    head -c 30 plain.zip >cut.zip
    expect 4 'cut.zip: a damaged ZIP archive' "${tmb[@]}" import cut.zip new.tmb
    zip -q -P secret locked.zip inside.txt
    expect 4 'locked.zip: the entry "inside.txt" is encrypted' "${tmb[@]}" import locked.zip new.tmb
    [ ! -e new.tmb ] || fail "a diary was written"
    ;;
import_hostile)
    # Each hostile file alone, in a folder or a ZIP, through import and
    # import --into: exit 4 and its message, nothing written, the diary
    # imported into untouched.
    cp sound.tmb before.tmb
    mkdir deep texts
    { printf '14: '; head -c 60000 /dev/zero | tr '\0' '['; head -c 60000 /dev/zero | tr '\0' ']'
      echo; } >deep/2026-12.txt
    printf 'fine' >texts/2026-12-13.txt
    truncate -s 3G texts/2026-12-14.txt
    # Journal.json of 900 MB of blanks, as the ZIP's directory says: its
    # sizes (at 22 in the local header, at 24 in the directory) made so.
    printf '   ' >Journal.json
    zip -q -0 -X blanks.zip Journal.json
    directory=$(LC_ALL=C grep -obUaP 'PK\x01\x02' blanks.zip | cut -d: -f1)
    for at in 22 $((directory + 24)); do
        printf '\x00\x00\x40\x38' | dd of=blanks.zip bs=1 seek="$at" conv=notrunc status=none
    done
    for into in "" "--into sound.tmb"; do
        # shellcheck disable=SC2086
        expect 4 '^tmb: deep/2026-12.txt: line 1: nested deeper than 64 levels$' \
            "${tmb[@]}" import deep/2026-12.txt out.tmb $into
        # shellcheck disable=SC2086
        expect 4 '^tmb: deep: 2026-12.txt: line 1: nested deeper than 64 levels$' \
            "${tmb[@]}" import deep out.tmb $into
        # shellcheck disable=SC2086
        expect 4 '^tmb: texts: 2026-12-14.txt: more than 256 MB: no diary export is that big$' \
            "${tmb[@]}" import texts out.tmb $into
        # shellcheck disable=SC2086
        expect 4 '^tmb: blanks.zip: the entry "Journal.json" unpacks to more than 256 MB with the others$' \
            "${tmb[@]}" import blanks.zip out.tmb $into
        [ ! -e out.tmb ] || fail "a diary was written: $into"
        cmp sound.tmb before.tmb >>out.txt || fail "the diary imported into was written"
    done
    # 1,000 entries on one day: that day is left out and named, the next
    # day is imported.
    {
        printf '{"metadata": {}, "entries": ['
        for i in $(seq 1000); do
            printf '{"creationDate": "2026-12-14T10:%02d:%02dZ", "text": "Entry %d of the day"},' \
                $((i / 60 % 60)) $((i % 60)) "$i"
        done
        printf '{"creationDate": "2026-12-15T10:00:00Z", "text": "Next"}]}'
    } >many.json
    expect 0 "^tmb: many.json: 2026-12-14: longer than the 4095 characters a day's entry holds$" \
        "${tmb[@]}" import many.json one.tmb
    grep -q 'importing 1 day from Day One: 1 new' out.txt || fail "the next day is not imported"
    expect 0 "^tmb: many.json: 2026-12-14: longer than the 4095 characters a day's entry holds$" \
        "${tmb[@]}" import many.json two.tmb --into sound.tmb
    grep -q 'importing 1 day from Day One: 1 new' out.txt || fail "the next day is not imported"
    ;;
search_found)
    expect 0 '^2002-03-05: second line$' "${tmb[@]}" search sound.tmb SECOND Line
    ;;
search_none) expect 1 '' "${tmb[@]}" search sound.tmb nowhere ;;
search_any_script)
    printf '{"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-01", "text": "\u03a9\u03bc\u03ad\u03b3\u03b1 \u0416\u0443\u043a"}]}' >greek.json
    "${tmb[@]}" import greek.json greek.tmb >out.txt 2>&1 || fail "import failed"
    # Greek and Cyrillic words found whatever their case.
    expect 0 '^2026-12-01: ' "${tmb[@]}" search greek.tmb "ωμέγα"
    expect 0 '^2026-12-01: ' "${tmb[@]}" search greek.tmb "ЖУК"
    ;;
copy_check)
    expect 0 '^copy.tmb: a recovery copy of "C:\\Users\\me\\My Diary.tmb" made 2026-12-13 14:05:09 UTC: sound: 1 entry, a to-do list, no alarm$' \
        "$tmb" check copy.tmb
    copy_of sound.tmb >unnamed.tmb
    expect 0 '^unnamed.tmb: a recovery copy of an unnamed diary made 2026-12-13 14:05:09 UTC: sound: ' \
        "$tmb" check unnamed.tmb
    ;;
copy_check_damaged)
    # The offset counts the 57 + 24 + 32 bytes of the header too: 113 + 38.
    expect 1 '^cutcopy.tmb: a recovery copy of "C:.*" made 2026-12-13 14:05:09 UTC: damaged at byte 151, record 2 of 2: expected the month \(a number\), found the end of the file \(counted from the copy.s first byte; its diary begins at byte 113\)$' \
        "$tmb" check cutcopy.tmb
    expect 1 '^cuthead.tmb: a recovery copy with a damaged header: the file ends inside the header$' \
        "$tmb" check cuthead.tmb
    copy_of sound.tmb "$path" 3 >version3.tmb
    expect 1 '^version3.tmb: a recovery copy with a damaged header: version 3 is not known$' \
        "$tmb" check version3.tmb
    # One bit of the path ("Me" for "me"): another diary's name, so damage.
    cp copy.tmb path.tmb && put_byte path.tmb 66 4d
    expect 1 '^path.tmb: a recovery copy with a damaged header: the header does not match its hash$' \
        "$tmb" check path.tmb
    # A copy from before the header had a hash is read, and says so.
    copy_of sound.tmb "$path" 1 >version1.tmb
    expect 0 '^version1.tmb: a recovery copy of "C:.*" made 2026-12-13 14:05:09 UTC \(an older copy whose header has no hash to check\): sound: ' \
        "$tmb" check version1.tmb
    ;;
copy_export)
    "$tmb" export sound.tmb --format json -o sound.json >out.txt 2>&1 || fail "export of the diary failed"
    expect 0 '' "$tmb" export copy.tmb --format json -o copy.json
    cmp sound.json copy.json >>out.txt || fail "the copy's export differs from the diary's"
    ;;
copy_export_damaged)
    expect 4 '^tmb: cuthead.tmb: a recovery copy with a damaged header: the file ends inside the header$' \
        "$tmb" export cuthead.tmb
    expect 4 'cutcopy.tmb: damaged at byte 151, .*its diary begins at byte 113\).*tmb repair' \
        "$tmb" export cutcopy.tmb
    ;;
copy_search)
    expect 0 '^2002-03-05: second line$' "$tmb" search copy.tmb second
    expect 4 'cuthead.tmb: a recovery copy with a damaged header' "$tmb" search cuthead.tmb second
    ;;
copy_repair)
    # The way from a copy back to a diary file: its diary's bytes alone.
    expect 0 'copy.tmb is sound: all 2 records kept in back.tmb' "$tmb" repair copy.tmb back.tmb
    cmp sound.tmb back.tmb >>out.txt || fail "the diary behind the copy differs"
    ;;
protect_round_trip)
    protect sound.tmb p.tmb
    grep -q 'wrote p.tmb, protected by the password' out.txt || fail "no word of the protected file"
    [ "$(head -c 9 p.tmb | od -An -tx1 | tr -d ' \n')" = 393939393939393900 ] || fail "no magic"
    ! grep -aq 'Hi there\|milk' p.tmb || fail "the protected file holds the diary's text"
    expect 0 '^p.tmb: protected by a password: header sound; ' "${tmb[@]}" check p.tmb
    expect 0 '^p.tmb: protected by a password: sound: 1 entry, a to-do list, no alarm$' \
        "${tmb[@]}" check p.tmb --password-file pw.txt
    expect 0 '^2002-03-05: second line$' "${tmb[@]}" search p.tmb second --password-file pw.txt
    "${tmb[@]}" export sound.tmb --format json -o plain.json </dev/null >out.txt 2>&1 || fail "plain export"
    expect 0 '' "${tmb[@]}" export p.tmb --format json -o p.json --password-file pw.txt
    cmp plain.json p.json >>out.txt || fail "the protected diary exports otherwise"
    expect 0 'wrote back.tmb without a password' "${tmb[@]}" decrypt p.tmb back.tmb --password-file pw.txt
    cmp sound.tmb back.tmb >>out.txt || fail "decrypt does not give the diary's bytes back"
    # Over several chunks, the last one short.
    make_big
    protect big.tmb pbig.tmb
    expect 0 'protected by a password: sound: 40 entries, no to-do list' \
        "${tmb[@]}" check pbig.tmb --password-file pw.txt
    expect 0 '' "${tmb[@]}" decrypt pbig.tmb bigback.tmb --password-file pw.txt
    cmp big.tmb bigback.tmb >>out.txt || fail "the big diary does not come back"
    # The empty diary: a stream of one empty final chunk.
    printf '0\x80' >empty.tmb
    protect empty.tmb pempty.tmb
    expect 0 '' "${tmb[@]}" decrypt pempty.tmb emptyback.tmb --password-file pw.txt
    cmp empty.tmb emptyback.tmb >>out.txt || fail "the empty diary does not come back"
    ;;
protect_no_password)
    # Without --password-file and with no terminal, nothing that needs the
    # content goes on, and nothing is written.
    protect sound.tmb p.tmb
    expect 2 '^tmb: p.tmb is protected by a password: give the password with --password-file FILE' \
        "${tmb[@]}" export p.tmb
    expect 2 'p.tmb is protected by a password: .*--password-file' "${tmb[@]}" export p.tmb -o p.html
    expect 2 'p.tmb is protected by a password: .*--password-file' "${tmb[@]}" search p.tmb milk
    expect 2 'p.tmb is protected by a password: .*--password-file' "${tmb[@]}" repair p.tmb r.tmb
    expect 2 'p.tmb is protected by a password: .*--password-file' "${tmb[@]}" decrypt p.tmb d.tmb
    expect 2 'a new password is needed: .*--password-file' "${tmb[@]}" encrypt sound.tmb e.tmb
    [ ! -e p.html ] && [ ! -e r.tmb ] && [ ! -e d.tmb ] && [ ! -e e.tmb ] || fail "a file was written"
    ;;
protect_wrong_password)
    protect sound.tmb p.tmb
    for command in "check p.tmb" "export p.tmb -o p.html" "search p.tmb milk" \
        "repair p.tmb r.tmb" "decrypt p.tmb d.tmb"; do
        expect 5 '^tmb: p.tmb: wrong password$' "${tmb[@]}" $command --password-file wrong.txt
    done
    [ ! -e p.html ] && [ ! -e r.tmb ] && [ ! -e d.tmb ] || fail "a file was written"
    # The password as the file gives it: a space more is another password.
    printf 'correct horse \n' >space.txt
    expect 5 'wrong password' "${tmb[@]}" check p.tmb --password-file space.txt
    expect 3 'none.txt: cannot open' "${tmb[@]}" check p.tmb --password-file none.txt
    ;;
password_file_forms)
    # The first line, without LF or CR LF and without a UTF-8 byte-order mark.
    protect sound.tmb p.tmb
    for form in 'correct horse' 'correct horse\r\n' '\xef\xbb\xbfcorrect horse\n' \
        '\xef\xbb\xbfcorrect horse\r\nsecond line\r\n' 'correct horse\nwrong horse\n'; do
        printf "$form" >form.txt
        expect 0 'p.tmb: protected by a password: sound' "${tmb[@]}" check p.tmb --password-file form.txt
    done
    # A diary protected from a CR LF file with a mark opens with the bare line.
    printf '\xef\xbb\xbfcorrect horse\r\n' >form.txt
    protect sound.tmb q.tmb form.txt
    expect 0 'q.tmb: protected by a password: sound' "${tmb[@]}" check q.tmb --password-file pw.txt
    ;;
protect_non_ascii)
    # The password is its UTF-8 bytes, not normalised: "é" as one code point
    # and as "e" with a combining accent are two passwords.
    printf 'caf\xc3\xa9 \xcf\x89\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xf0\x9f\x94\x91\n' >nfc.txt
    printf 'cafe\xcc\x81 \xcf\x89\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xf0\x9f\x94\x91\n' >nfd.txt
    protect sound.tmb p.tmb nfc.txt
    expect 0 'p.tmb: protected by a password: sound' "${tmb[@]}" check p.tmb --password-file nfc.txt
    expect 5 'wrong password' "${tmb[@]}" check p.tmb --password-file nfd.txt
    ;;
protect_header_damage)
    # Damage to the key header is damage, with the right password, a wrong
    # one or none: never "wrong password", and never a key derivation.
    protect sound.tmb p.tmb
    cp p.tmb hash.tmb && flip_byte hash.tmb 259
    cp p.tmb salt.tmb && flip_byte salt.tmb 30
    cp p.tmb wrap.tmb && flip_byte wrap.tmb 80
    head -c 100 p.tmb >short.tmb
    cp p.tmb version.tmb && put_byte version.tmb 9 04 && reseal version.tmb
    # A later layout's hash may lie elsewhere: its version is told first.
    cp p.tmb later.tmb && put_byte later.tmb 9 05
    cp p.tmb slots.tmb && put_byte slots.tmb 10 03 && reseal slots.tmb
    cp p.tmb kdf.tmb && put_byte kdf.tmb 12 01 && reseal kdf.tmb
    cp p.tmb passes.tmb && put_byte passes.tmb 13 0b && reseal passes.tmb
    cp p.tmb memory.tmb && put_byte memory.tmb 20 80 && reseal memory.tmb
    cp p.tmb nomemory.tmb && put_byte nomemory.tmb 20 00 && reseal nomemory.tmb
    # 1 GiB and one byte: a KiB begun counts whole.
    cp p.tmb over.tmb && put_byte over.tmb 17 01 && put_byte over.tmb 20 40 && reseal over.tmb
    rows=(
        "hash.tmb|its hash does not match its bytes"
        "salt.tmb|its hash does not match its bytes"
        "wrap.tmb|its hash does not match its bytes"
        "short.tmb|the file ends at byte 100, inside the header of 291 bytes"
        "version.tmb|version 4 is not known: a newer version of the program wrote it"
        "later.tmb|version 5 is not known: a newer version of the program wrote it"
        "slots.tmb|its key slots are not any this program writes"
        "kdf.tmb|key derivation 1 is not known"
        "passes.tmb|the key derivation.s limits \(11 passes, 65536 KiB of memory\) are outside those allowed \(1 to 10 passes, 8 KiB to 1048576 KiB\)"
        "memory.tmb|the key derivation.s limits \(3 passes, 2097152 KiB of memory\) are outside"
        "nomemory.tmb|the key derivation.s limits \(3 passes, 0 KiB of memory\) are outside"
        "over.tmb|the key derivation.s limits \(3 passes, 1048577 KiB of memory\) are outside"
    )
    for row in "${rows[@]}"; do
        file=${row%%|*} problem=${row#*|}
        message="$file: protected by a password, with a damaged header: $problem"
        expect 1 "^$message" "${tmb[@]}" check "$file"
        expect 1 "^$message" "${tmb[@]}" check "$file" --password-file pw.txt
        expect 4 "^tmb: $message" "${tmb[@]}" export "$file" --password-file wrong.txt
        expect 4 "^tmb: $message" "${tmb[@]}" repair "$file" r.tmb --password-file pw.txt
        [ ! -e r.tmb ] || fail "repair wrote $file"
    done
    ;;
protect_stream_damage)
    # The encrypted stream cut, changed or lengthened: the byte where the
    # unreadable part begins, with the codes of any other damage.
    protect sound.tmb p.tmb
    make_big
    protect big.tmb pbig.tmb
    # The 382 bytes of p.tmb: its stream header at 291, its one chunk at 315.
    head -c 298 p.tmb >cut298.tmb
    head -c 381 p.tmb >cut381.tmb
    cp p.tmb header.tmb && flip_byte header.tmb 298
    cp p.tmb chunk.tmb && flip_byte chunk.tmb 348
    { cat p.tmb; printf x; } >longer.tmb
    # pbig.tmb's chunks begin at 315, 65868 and 131421.
    cp pbig.tmb chunk2.tmb && flip_byte chunk2.tmb 65948
    head -c 65868 pbig.tmb >cut65868.tmb
    head -c 131421 pbig.tmb >cut131421.tmb
    head -c 140000 pbig.tmb >cut140000.tmb
    first='damaged at byte 291: the encrypted stream.s header or first chunk does not authenticate'
    ends='the file ends before the encrypted stream.s final chunk'
    rows=(
        "cut298.tmb|damaged at byte 298: the file ends inside the encrypted stream.s header"
        "cut381.tmb|$first"
        "header.tmb|$first"
        "chunk.tmb|$first"
        "longer.tmb|$first"
        "chunk2.tmb|damaged at byte 65868: chunk 2 of the encrypted stream does not authenticate"
        "cut65868.tmb|damaged at byte 65868: $ends"
        "cut131421.tmb|damaged at byte 131421: $ends"
        "cut140000.tmb|damaged at byte 131421: chunk 3 of the encrypted stream does not authenticate"
    )
    for row in "${rows[@]}"; do
        file=${row%%|*} damage=${row#*|}
        expect 1 "^$file: protected by a password: $damage" "${tmb[@]}" check "$file" --password-file pw.txt
        expect 4 "^tmb: $file: $damage.*tmb repair" "${tmb[@]}" export "$file" --password-file pw.txt
        expect 4 "^tmb: $file: $damage.*tmb repair" "${tmb[@]}" decrypt "$file" d.tmb --password-file pw.txt
        [ ! -e d.tmb ] || fail "decrypt wrote $file"
    done
    ;;
merge_base)
    # The copy both came from, and two machines' saves of it: each added a
    # day and changed 5 March; the laptop deleted the to-do list, which is
    # no day and not counted.
    printf '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80' >base.tmb
    printf '3\x805\x803\x802002\x80Hi desk\x806\x803\x802002\x80desk\x8098\x8098\x809999\x80milk\x80' >mine.tmb
    printf '2\x805\x803\x802002\x80Hi lap\x807\x803\x802002\x80lap\x80' >theirs.tmb
    cp mine.tmb mine.before && cp theirs.tmb theirs.before
    expect 0 '^tmb: Merged The Other Copy: 1 Days Taken From It, 1 Days Changed On Both Kept Both Texts\.$' \
        "${tmb[@]}" merge mine.tmb theirs.tmb --base base.tmb -o out.tmb
    printf '3\x805\x803\x802002\x80Hi desk\r\r\n----- Also Written On The Other Copy -----\r\r\nHi lap\x806\x803\x802002\x80desk\x807\x803\x802002\x80lap\x80' >want.tmb
    # Line breaks on disk as the format stores them, CR CR LF.
    cmp -s out.tmb want.tmb || fail "the merge differs"
    cmp -s mine.tmb mine.before && cmp -s theirs.tmb theirs.before || fail "an input was written"
    ;;
merge_no_base)
    # Without a base a record on one side only is taken, and the deleted
    # to-do list comes back.
    printf '2\x805\x803\x802002\x80Hi\x8098\x8098\x809999\x80milk\x80' >mine.tmb
    printf '2\x805\x803\x802002\x80Hi\x807\x803\x802002\x80lap\x80' >theirs.tmb
    expect 0 '1 Days Taken From It, 0 Days Changed On Both' "${tmb[@]}" merge mine.tmb theirs.tmb -o out.tmb
    printf '3\x805\x803\x802002\x80Hi\x807\x803\x802002\x80lap\x8098\x8098\x809999\x80milk\x80' >want.tmb
    cmp -s out.tmb want.tmb || fail "the merge differs"
    ;;
merge_alarm)
    # Both machines set the alarm: two cannot both ring, so mine stays and
    # the summary names the laptop's, which was not taken.
    printf '1\x805\x803\x802002\x80Hi\x80' >base.tmb
    printf '2\x805\x803\x802002\x80Hi\x8097\x8097\x809999\x8001042002070010Desk\x80' >mine.tmb
    printf '2\x805\x803\x802002\x80Hi\x8097\x8097\x809999\x8014122026093010Laptop\x80' >theirs.tmb
    expect 0 '^tmb: Merged The Other Copy: 0 Days Taken From It, 0 Days Changed On Both Kept Both Texts\. Their Alarm For Monday 14 December 2026 09:30 Was Not Taken\.$' \
        "${tmb[@]}" merge mine.tmb theirs.tmb --base base.tmb -o out.tmb
    cmp -s out.tmb mine.tmb || fail "the merge did not keep my alarm"
    ;;
merge_refusals)
    cp sound.tmb mine.tmb
    expect 3 'mine.tmb: already exists' "${tmb[@]}" merge sound.tmb cut.tmb -o mine.tmb
    cmp -s mine.tmb sound.tmb || fail "MINE was written"
    expect 4 'cut.tmb: damaged at byte 38' "${tmb[@]}" merge sound.tmb cut.tmb -o out.tmb
    [ ! -e out.tmb ] || fail "a merge of a damaged copy was written"
    expect 3 'none.tmb: cannot open' "${tmb[@]}" merge sound.tmb none.tmb -o out.tmb
    expect 2 'required' "${tmb[@]}" merge sound.tmb sound.tmb
    ;;
merge_protected)
    # OUT is protected as MINE is, under its password.
    printf '2\x805\x803\x802002\x80Hi\x807\x803\x802002\x80lap\x80' >theirs.tmb
    protect sound.tmb p.tmb
    protect theirs.tmb ptheirs.tmb
    expect 2 'password' "${tmb[@]}" merge p.tmb ptheirs.tmb -o out.tmb
    expect 5 'wrong password' "${tmb[@]}" merge p.tmb ptheirs.tmb -o out.tmb --password-file wrong.txt
    expect 0 '1 Days Taken From It, 1 Days Changed On Both' \
        "${tmb[@]}" merge p.tmb ptheirs.tmb -o out.tmb --password-file pw.txt
    ! grep -aq 'lap' out.tmb || fail "the merge holds text in plain"
    expect 0 '' "${tmb[@]}" decrypt out.tmb plain.tmb --password-file pw.txt
    grep -aq 'Also Written On The Other Copy' plain.tmb || fail "the day both wrote was not joined"
    ;;
merge_protection)
    # OUT is protected whenever a copy is: as MINE is, else as THEIRS is
    # (its key header theirs); --plain writes it plain, for its owner alone
    # when a copy was protected.
    umask 022
    printf '2\x805\x803\x802002\x80Hi\x807\x803\x802002\x80lap\x80' >theirs.tmb
    protect sound.tmb pmine.tmb
    protect theirs.tmb ptheirs.tmb
    rows=(
        "plain|sound.tmb|theirs.tmb|"
        "theirs protected|sound.tmb|ptheirs.tmb|ptheirs.tmb"
        "mine protected|pmine.tmb|theirs.tmb|pmine.tmb"
        "both protected|pmine.tmb|ptheirs.tmb|pmine.tmb"
    )
    n=0
    for row in "${rows[@]}"; do
        IFS='|' read -r name mine theirs keyed <<<"$row"
        n=$((n + 1))
        expect 0 '1 Days Taken From It' \
            "${tmb[@]}" merge "$mine" "$theirs" -o "out$n.tmb" --password-file pw.txt
        expect 0 '1 Days Taken From It' \
            "${tmb[@]}" merge "$mine" "$theirs" -o "plain$n.tmb" --password-file pw.txt --plain
        ! grep -aq 'lap' "plain$n.tmb" && fail "$name: --plain wrote no plain diary"
        if [ -z "$keyed" ]; then
            grep -aq 'lap' "out$n.tmb" || fail "$name: a plain merge was protected"
            [ "$(stat -c %a "plain$n.tmb")" = 644 ] || fail "$name: a plain merge is owner-only"
            continue
        fi
        ! grep -aq 'lap' "out$n.tmb" || fail "$name: the merge holds text in plain"
        cmp -s -n 291 "out$n.tmb" "$keyed" || fail "$name: OUT is not under the key of $keyed"
        expect 0 "^out$n.tmb: protected by a password: sound: 2 entries" \
            "${tmb[@]}" check "out$n.tmb" --password-file pw.txt
        [ "$(stat -c %a "plain$n.tmb")" = 600 ] ||
            fail "$name: plain$n.tmb has mode $(stat -c %a "plain$n.tmb"), expected 600"
    done
    ;;
encrypt_protected)
    # A protected diary encrypted again gets a new password under a new data
    # key: its old password opens nothing of OUT, not even OUT's body behind
    # its own old header, and its recovery key keeps opening OUT.
    printf 'new horse\n' >new.txt
    printf 'newer horse\n' >newer.txt
    expect 0 '' "${tmb[@]}" encrypt sound.tmb p.tmb --password-file pw.txt --recovery-key-file key.txt
    expect 0 '^tmb: wrote q.tmb, protected by the new password; the recovery key of p.tmb opens it too$' \
        "${tmb[@]}" encrypt p.tmb q.tmb --password-file pw.txt --new-password-file new.txt
    expect 0 'q.tmb: protected by a password: sound' "${tmb[@]}" check q.tmb --password-file new.txt
    expect 5 'wrong password' "${tmb[@]}" check q.tmb --password-file pw.txt
    expect 0 'q.tmb: protected by a password: sound' "${tmb[@]}" check q.tmb --recovery-key-file key.txt
    { head -c 291 p.tmb; tail -c +292 q.tmb; } >spliced.tmb
    expect 1 'spliced.tmb: protected by a password: damaged at byte 291' \
        "${tmb[@]}" check spliced.tmb --password-file pw.txt
    # Opened by its recovery key, the same; a new recovery key stops the old.
    expect 0 'protected by the new password' \
        "${tmb[@]}" encrypt q.tmb r.tmb --recovery-key-file key.txt --new-password-file newer.txt
    expect 0 'sound' "${tmb[@]}" check r.tmb --password-file newer.txt
    expect 0 'sound' "${tmb[@]}" check r.tmb --recovery-key-file key.txt
    expect 0 '^tmb: wrote s.tmb, protected by the new password; its new recovery key is in key2.txt$' \
        "${tmb[@]}" encrypt r.tmb s.tmb --password-file newer.txt --new-password-file new.txt \
        --new-recovery-key-file key2.txt
    expect 5 'wrong recovery key' "${tmb[@]}" check s.tmb --recovery-key-file key.txt
    expect 0 'sound' "${tmb[@]}" check s.tmb --recovery-key-file key2.txt
    [ "$(stat -c %a key2.txt)" = 600 ] || fail "the new key file is not the owner's alone"
    expect 0 '' "${tmb[@]}" decrypt s.tmb d.tmb --password-file new.txt
    cmp sound.tmb d.tmb >>out.txt || fail "the diary changed"
    # A diary of the earlier layout opened by its password: its recovery
    # key cannot follow, and is never dropped unsaid.
    cp "$fixtures/version2.tmb" v2.tmb
    printf 'fixture password \xc3\xa9\n' >v2pw.txt
    printf '676401-319088-002761-088374-665423-071555-491491-388586\n' >v2key.txt
    expect 2 'v2.tmb: its recovery key, made by an earlier version, cannot follow a new password' \
        "${tmb[@]}" encrypt v2.tmb v3.tmb --password-file v2pw.txt --new-password-file new.txt
    [ ! -e v3.tmb ] || fail "encrypt wrote v3.tmb"
    expect 0 'its new recovery key is in v3key.txt' \
        "${tmb[@]}" encrypt v2.tmb v3.tmb --password-file v2pw.txt --new-password-file new.txt \
        --new-recovery-key-file v3key.txt
    expect 0 'sound' "${tmb[@]}" check v3.tmb --recovery-key-file v3key.txt
    expect 5 'wrong recovery key' "${tmb[@]}" check v3.tmb --recovery-key-file v2key.txt
    expect 0 'the recovery key of v2.tmb opens it too' \
        "${tmb[@]}" encrypt v2.tmb v3b.tmb --recovery-key-file v2key.txt --new-password-file new.txt
    expect 0 'sound' "${tmb[@]}" check v3b.tmb --recovery-key-file v2key.txt
    expect 5 'wrong password' "${tmb[@]}" check v3b.tmb --password-file v2pw.txt
    ;;
protect_repair)
    # What the authentic chunks hold, protected again under the same
    # password: the records a plain repair keeps of the same plain bytes.
    make_big
    protect big.tmb pbig.tmb
    cp pbig.tmb chunk2.tmb && flip_byte chunk2.tmb 65948
    head -c 65536 big.tmb >firstchunk.tmb
    "${tmb[@]}" repair firstchunk.tmb plainkept.tmb </dev/null >out.txt 2>&1 || fail "plain repair"
    expect 0 '^tmb: kept the 16 records before the damage in r.tmb, protected by the same password; the rest of chunk2.tmb is lost \(byte 65868: chunk 2 ' \
        "${tmb[@]}" repair chunk2.tmb r.tmb --password-file pw.txt
    [ "$(head -c 8 r.tmb)" = 99999999 ] || fail "the repaired diary is not protected"
    ! grep -aq 'entry 00' r.tmb || fail "the repaired diary holds text in plain"
    expect 0 'r.tmb: protected by a password: sound: 16 entries' "${tmb[@]}" check r.tmb --password-file pw.txt
    expect 5 'wrong password' "${tmb[@]}" check r.tmb --password-file wrong.txt
    expect 0 '' "${tmb[@]}" decrypt r.tmb rplain.tmb --password-file pw.txt
    cmp plainkept.tmb rplain.tmb >>out.txt || fail "the records kept differ from a plain repair's"
    # A sound protected diary comes through whole.
    protect sound.tmb p.tmb
    expect 0 'p.tmb is sound: all 2 records kept in p2.tmb, protected by the same password' \
        "${tmb[@]}" repair p.tmb p2.tmb --password-file pw.txt
    expect 0 '' "${tmb[@]}" decrypt p2.tmb p2plain.tmb --password-file pw.txt
    cmp sound.tmb p2plain.tmb >>out.txt || fail "the repaired diary differs"
    ;;
protect_refusals)
    protect sound.tmb p.tmb
    # An existing OUT is refused before any password is asked for.
    echo keep >old.tmb
    expect 3 '^tmb: old.tmb: already exists; give a new name$' "${tmb[@]}" encrypt sound.tmb old.tmb
    expect 3 '^tmb: old.tmb: already exists; give a new name$' "${tmb[@]}" decrypt p.tmb old.tmb
    expect 3 '^tmb: old.tmb: already exists; give a new name$' "${tmb[@]}" repair p.tmb old.tmb
    expect 3 '^tmb: p.tmb: already exists' "${tmb[@]}" decrypt p.tmb p.tmb --password-file pw.txt
    [ "$(cat old.tmb)" = keep ] || fail "the existing file was written"
    # A protected FILE's password is its own: the new one must be given.
    expect 2 '^tmb: a new password is needed' \
        "${tmb[@]}" encrypt p.tmb e.tmb --password-file pw.txt
    expect 4 '^tmb: sound.tmb: not protected by a password' \
        "${tmb[@]}" decrypt sound.tmb d.tmb --password-file pw.txt
    expect 4 '^tmb: cut.tmb: damaged at byte 38.*tmb repair' \
        "${tmb[@]}" encrypt cut.tmb e.tmb --password-file pw.txt
    printf '\n' >empty.txt
    expect 5 'an empty password protects nothing' \
        "${tmb[@]}" encrypt sound.tmb e.tmb --password-file empty.txt
    [ ! -e e.tmb ] && [ ! -e d.tmb ] || fail "a file was written"
    ;;
protect_copy)
    # A recovery copy of a protected diary: the plain copy header, then the
    # protected layout; offsets count the copy's 81 header bytes. The tool's
    # own stream is bound to no header, as a version 1 copy's was.
    protect sound.tmb p.tmb
    copy_of p.tmb "$path" 1 >pcopy.tmb
    named='a recovery copy of "C:.*" made 2026-12-13 14:05:09 UTC \(an older copy whose header has no hash to check\): protected by a password'
    expect 0 "^pcopy.tmb: $named: header sound" "$tmb" check pcopy.tmb
    expect 0 "^pcopy.tmb: $named: sound: 1 entry, a to-do list, no alarm$" \
        "$tmb" check pcopy.tmb --password-file pw.txt
    expect 5 'pcopy.tmb: wrong password' "$tmb" check pcopy.tmb --password-file wrong.txt
    expect 0 '' "$tmb" decrypt pcopy.tmb back.tmb --password-file pw.txt
    cmp sound.tmb back.tmb >>out.txt || fail "the diary behind the copy differs"
    cp pcopy.tmb damaged.tmb && flip_byte damaged.tmb 438
    expect 1 "^damaged.tmb: $named: damaged at byte 372: .*first chunk does not authenticate .* \\(counted from the copy.s first byte; its diary begins at byte 81\\)$" \
        "$tmb" check damaged.tmb --password-file pw.txt
    cp pcopy.tmb header.tmb && flip_byte header.tmb 100
    expect 1 "^header.tmb: $named, with a damaged header: its hash does not match its bytes$" \
        "$tmb" check header.tmb
    # Behind a version 2 header the stream must be bound to it: a stream
    # moved behind another header does not authenticate.
    copy_of p.tmb "$path" >unbound.tmb
    expect 1 "^unbound.tmb: a recovery copy of .*: damaged at byte 404: .*first chunk does not authenticate" \
        "$tmb" check unbound.tmb --password-file pw.txt
    ;;
protect_terminal)
    # Typed on a terminal (a pseudo-terminal from script), never echoed.
    protect sound.tmb p.tmb
    on_terminal 'correct horse' -- "$tmb" decrypt p.tmb d.tmb
    [ $? -eq 0 ] || fail "decrypt with the typed password failed"
    grep -q '^Password for p.tmb: $' term.txt || fail "no prompt"
    ! grep -q 'correct horse' term.txt || fail "the password was echoed"
    cmp sound.tmb d.tmb >>out.txt || fail "the typed password did not decrypt"
    on_terminal 'wrong horse' -- "$tmb" check p.tmb
    [ $? -eq 5 ] || fail "a wrong typed password is not exit 5"
    # Enter alone: check looks at the header only.
    on_terminal '' -- "$tmb" check p.tmb
    [ $? -eq 0 ] && grep -q 'p.tmb: protected by a password: header sound' term.txt ||
        fail "Enter alone did not check the header"
    # encrypt asks twice; two different answers write nothing.
    on_terminal 'battery staple' 'battery stable' -- "$tmb" encrypt sound.tmb e.tmb
    [ $? -eq 5 ] && grep -q 'the two passwords differ' term.txt && [ ! -e e.tmb ] ||
        fail "different passwords were taken"
    on_terminal 'battery staple' 'battery staple' -- "$tmb" encrypt sound.tmb e.tmb
    [ $? -eq 0 ] && grep -q '^The same password again: $' term.txt || fail "encrypt on a terminal failed"
    ! grep -q 'battery' term.txt || fail "the new password was echoed"
    printf 'battery staple\n' >e.txt
    expect 0 'e.tmb: protected by a password: sound' "$tmb" check e.tmb --password-file e.txt
    ;;
protect_terminal_signals)
    # Ctrl-C, a request to end and a stop at the prompt give the terminal its
    # echo back; a stopped tool that goes on hides the typing again.
    protect sound.tmb p.tmb
    for signal in INT TERM; do
        on_prompt "$tmb" decrypt p.tmb d.tmb
        echo_is off || fail "the echo is on at the prompt"
        kill -s $signal "$tool_pid"
        finish
        ended="exit $((128 + $(kill -l $signal)))\$"
        grep -q "$ended" term.txt || fail "SIG$signal did not end the tool"
        # The settings stty showed after the tool.
        sed -n "/$ended/,\$p" term.txt | tr ' ' '\n' | grep -qx echo ||
            fail "SIG$signal left the terminal without echo"
        [ ! -e d.tmb ] || fail "SIG$signal: a file was written"
    done
    # A stop as a shell with job control makes it: the shell takes the
    # terminal back, and "fg" gives it to the tool again.
    before_tool='set -m;' after_tool='echo "stopped $?"; stty -a; fg; echo "exit $?"; stty -a'
    on_prompt "$tmb" decrypt p.tmb d.tmb
    kill -s TSTP "$tool_pid"
    # The settings stty showed while the tool was stopped, ending at extproc.
    stopped() { sed -n '/stopped 148/,/extproc/p' term.txt; }
    for _ in $(seq 50); do stopped | grep -q extproc && break; sleep 0.1; done
    stopped | grep -q extproc || { kill -s KILL "$tool_pid"; cp term.txt out.txt; fail "SIGTSTP did not stop the tool"; }
    stopped | tr -d '\r' | tr ' ' '\n' | grep -qx echo ||
        { kill -s KILL "$tool_pid"; cp term.txt out.txt; fail "a stop left the terminal without echo"; }
    # "fg" has given the terminal back to the tool, which hides the typing again.
    for _ in $(seq 50); do echo_is off && break; sleep 0.1; done
    echo_is off || { kill -s KILL "$tool_pid"; fail "the echo stayed on after fg"; }
    answer 'correct horse'
    finish
    grep -q 'exit 0$' term.txt && cmp -s sound.tmb d.tmb || fail "the password typed after the stop was not taken"
    ! grep -q 'correct horse' term.txt || fail "the password was echoed after the stop"
    sed -n '/exit 0$/,$p' term.txt | tr ' ' '\n' | grep -qx echo || fail "the echo is off after the tool ended"
    ;;
terminal_out_appears)
    # OUT is made anew when the password has been typed: a link put there
    # meanwhile is refused, and what it leads to is not made.
    protect sound.tmb p.tmb
    on_prompt "$tmb" decrypt p.tmb d.tmb
    ln -s target.tmb d.tmb
    answer 'correct horse'
    finish
    grep -q 'exit 3$' term.txt && grep -q 'd.tmb: already exists' term.txt || fail "a link made meanwhile was not refused"
    [ ! -e target.tmb ] || fail "the plain diary was written through the link"
    ;;
password_file_limits)
    # A line longer than a chunk of the reading is read whole: two passwords
    # of 300 bytes that differ in their last.
    long=$(printf 'p%.0s' $(seq 299))
    printf '%sA\n' "$long" >long.txt
    printf '%sB\n' "$long" >other.txt
    protect sound.tmb p.tmb long.txt
    expect 0 'p.tmb: protected by a password: sound' "${tmb[@]}" check p.tmb --password-file long.txt
    expect 5 'wrong password' "${tmb[@]}" check p.tmb --password-file other.txt
    # 4096 bytes are a password, with a mark and CR LF around them.
    most=$(printf 'q%.0s' $(seq 4096))
    printf '\xef\xbb\xbf%s\r\n' "$most" >most.txt
    protect sound.tmb q.tmb most.txt
    expect 0 'q.tmb: protected by a password: sound' "${tmb[@]}" check q.tmb --password-file most.txt
    # Refused, with nothing written: a longer line (a device with no end in
    # seconds), UTF-16 either way, and bytes no typed password has.
    printf '%sq\n' "$most" >over.txt
    printf '\xff\xfec\x00o\x00\r\x00\n\x00' >utf16le.txt
    printf '\xfe\xff\x00c\x00o\x00\r\x00\n' >utf16be.txt
    printf 'caf\xe9\n' >latin1.txt
    printf '\xed\xa0\x80abc\n' >surrogate.txt
    printf 'ab\xe2\x82\n' >cut.txt
    printf 'a\x00b\n' >nulbyte.txt
    long_line='the first line is longer than 4096 bytes'
    rows=(
        "over.txt|$long_line"
        "/dev/zero|$long_line"
        "utf16le.txt|the file is in UTF-16; save it as UTF-8"
        "utf16be.txt|the file is in UTF-16; save it as UTF-8"
        "latin1.txt|the password on the first line is not valid UTF-8"
        "surrogate.txt|the password on the first line is not valid UTF-8"
        "cut.txt|the password on the first line is not valid UTF-8"
        "nulbyte.txt|the password on the first line holds a NUL byte"
    )
    for row in "${rows[@]}"; do
        file=${row%%|*} problem=${row#*|}
        expect 3 "^tmb: $file: $problem" timeout 20 "${tmb[@]}" check p.tmb --password-file "$file"
        expect 3 "^tmb: $file: $problem" timeout 20 "${tmb[@]}" encrypt sound.tmb e.tmb --password-file "$file"
        [ ! -e e.tmb ] || fail "encrypt wrote e.tmb with $file"
    done
    ;;
out_exclusive)
    # OUT is made anew, never through a link: one that leads nowhere is
    # refused as anything else there, and what it leads to is not made.
    protect sound.tmb p.tmb
    "${tmb[@]}" export sound.tmb --format json -o sound.json </dev/null >out.txt 2>&1 || fail "export"
    ln -s target.tmb dangling.tmb
    for command in "decrypt p.tmb dangling.tmb --password-file pw.txt" \
        "encrypt sound.tmb dangling.tmb --password-file pw.txt" \
        "repair p.tmb dangling.tmb --password-file pw.txt" "repair cut.tmb dangling.tmb" \
        "import sound.json dangling.tmb"; do
        expect 3 '^tmb: dangling.tmb: already exists; give a new name$' "${tmb[@]}" $command
        [ ! -e target.tmb ] || fail "written through the link: $command"
    done
    # export -o puts a new file in a link's place; what it led to stays.
    echo keep >kept.html
    ln -s kept.html out.html
    expect 0 '' "${tmb[@]}" export p.tmb -o out.html --password-file pw.txt
    [ ! -L out.html ] && grep -q 'Hi there' out.html && [ "$(cat kept.html)" = keep ] ||
        fail "export wrote through the link"
    ln -s target.html dangling.html
    expect 0 '' "${tmb[@]}" export sound.tmb -o dangling.html
    [ ! -e target.html ] && [ ! -L dangling.html ] || fail "export wrote through the dangling link"
    # Its new file beside OUT is made anew too.
    ln -s target.txt new.txt.tmb-new
    expect 3 '^tmb: new.txt.tmb-new: already exists' "${tmb[@]}" export sound.tmb --format txt -o new.txt
    [ ! -e target.txt ] && [ ! -e new.txt ] || fail "export wrote through a link beside OUT"
    ;;
out_owner_only)
    # A protected diary in plain is its owner's alone; other files as usual.
    umask 022
    protect sound.tmb p.tmb
    # A version 1 copy: the tool's own stream is bound to no header.
    copy_of p.tmb "$path" 1 >pcopy.tmb
    echo old >old.html
    "${tmb[@]}" export sound.tmb --format json -o sound.json </dev/null >out.txt 2>&1 || fail "export"
    expect 0 '' "${tmb[@]}" decrypt p.tmb d.tmb --password-file pw.txt
    expect 0 '' "${tmb[@]}" export p.tmb -o p.html --password-file pw.txt
    expect 0 '' "${tmb[@]}" export p.tmb -o old.html --password-file pw.txt
    expect 0 '' "${tmb[@]}" export pcopy.tmb --format md -o c.md --password-file pw.txt
    expect 0 '' "${tmb[@]}" export sound.tmb -o s.html
    expect 0 '' "${tmb[@]}" repair cut.tmb r.tmb
    expect 0 '' "${tmb[@]}" import sound.json i.tmb
    for row in d.tmb:600 p.html:600 old.html:600 c.md:600 s.html:644 r.tmb:644 i.tmb:644; do
        file=${row%%:*} mode=${row#*:}
        [ "$(stat -c %a "$file")" = "$mode" ] || fail "$file has mode $(stat -c %a "$file"), expected $mode"
    done
    ;;
exchange)
    # tmb.exe and the native tmb (NATIVE_TMB) read each other's protected
    # diaries, a non-ASCII password from a file with a mark and CR LF too.
    native=${NATIVE_TMB:-}
    [ -x "$native" ] || fail "no native tmb at '$native': build the native build first"
    printf '\xef\xbb\xbfm\xc3\xb6we \xf0\x9f\x90\xa6\r\n' >bird.txt
    make_big
    "$native" encrypt big.tmb native.tmb --password-file bird.txt >out.txt 2>&1 || fail "native encrypt"
    protect big.tmb windows.tmb bird.txt
    expect 0 'native.tmb: protected by a password: sound: 40 entries' \
        "${tmb[@]}" check native.tmb --password-file bird.txt
    expect 0 '' "${tmb[@]}" decrypt native.tmb fromnative.tmb --password-file bird.txt
    cmp big.tmb fromnative.tmb >>out.txt || fail "tmb.exe decrypts the native diary otherwise"
    expect 5 'wrong password' "${tmb[@]}" check native.tmb --password-file pw.txt
    expect 0 'windows.tmb: protected by a password: sound: 40 entries' \
        "$native" check windows.tmb --password-file bird.txt
    expect 0 '' "$native" decrypt windows.tmb fromwindows.tmb --password-file bird.txt
    cmp big.tmb fromwindows.tmb >>out.txt || fail "the native tmb decrypts tmb.exe's diary otherwise"
    expect 0 '' "$native" repair windows.tmb repaired.tmb --password-file bird.txt
    expect 0 'repaired.tmb: protected by a password: sound: 40 entries' \
        "${tmb[@]}" check repaired.tmb --password-file bird.txt
    ;;
versions_list)
    # Versions beside "My Diary.tmb", newest first; foreign and damaged
    # files as they are.
    mkdir "My Diary Versions"
    cp sound.tmb "My Diary.tmb"
    v="My Diary Versions/My Diary"
    printf '1\x805\x803\x802002\x80old\x80' >"$v 2026-12-13 09-00-00.tmb"
    cp sound.tmb "$v 2026-12-14 10-42-05.tmb"
    cp sound.tmb "$v 2026-12-14 10-42-05 (2).tmb"
    cp cut.tmb "$v 2026-01-02 03-04-05.tmb"
    cp sound.tmb "My Diary Versions/notes.tmb"
    cp sound.tmb "$v 2026-13-01 00-00-00.tmb"
    expect 0 '' "${tmb[@]}" versions "My Diary.tmb"
    printf '%s\n' \
        '2026-12-14 10:42:05  50 bytes  1 entry  not protected' \
        '2026-12-14 10:42:05  50 bytes  1 entry  not protected' \
        '2026-12-13 09:00:00  15 bytes  1 entry  not protected' \
        '2026-01-02 03:04:05  38 bytes  entries unknown (damaged)  not protected' >want.txt
    diff want.txt out.txt >>out.txt || fail "the list differs"
    cp sound.tmb other.tmb
    expect 0 'no earlier versions of other.tmb are kept' "${tmb[@]}" versions other.tmb
    # The versions of a diary that cannot be opened are not listed as none.
    expect 3 '^tmb: none.tmb: cannot open' "${tmb[@]}" versions none.tmb
    expect 3 '^tmb: none.tmb: cannot open' "${tmb[@]}" versions none.tmb --day 2026-12-14
    mv "My Diary.tmb" gone.tmb
    expect 3 '^tmb: My Diary.tmb: cannot open' "${tmb[@]}" versions "My Diary.tmb"
    ;;
versions_day)
    # The history of one day: the diary's text, then each version's where it
    # differs from the next newer one.
    mkdir "d Versions"
    day() { printf '1\x805\x803\x802002\x80%s\x80' "$1"; }
    day "third" >d.tmb
    day "third" >"d Versions/d 2002-03-05 12-00-00.tmb"
    day "second" >"d Versions/d 2002-03-05 11-00-00.tmb"
    printf '0\x80' >"d Versions/d 2002-03-05 10-00-00.tmb"
    day "first" >"d Versions/d 2002-03-05 09-00-00.tmb"
    expect 0 '' "${tmb[@]}" versions d.tmb --day 2002-03-05
    printf '%s\n' '== d.tmb (the diary file)' 'third' '== 2002-03-05 11:00:00' 'second' \
        '== 2002-03-05 10:00:00' '(no entry that day)' '== 2002-03-05 09:00:00' 'first' >want.txt
    diff want.txt out.txt >>out.txt || fail "the history differs"
    expect 2 'give the day as YYYY-MM-DD' "${tmb[@]}" versions d.tmb --day 5.3.2002
    ;;
versions_protected)
    # Each version marked protected or not; their entries read with the
    # password given, one under another password told as such.
    mkdir "p Versions"
    cp sound.tmb p.tmb
    cp sound.tmb "p Versions/p 2026-01-01 00-00-00.tmb"
    protect sound.tmb "p Versions/p 2026-01-02 00-00-00.tmb"
    protect sound.tmb "p Versions/p 2026-01-03 00-00-00.tmb" wrong.txt
    expect 0 '' "${tmb[@]}" versions p.tmb --password-file pw.txt
    printf '%s\n' \
        '2026-01-03 00:00:00  382 bytes  entries unknown (another password)  protected' \
        '2026-01-02 00:00:00  382 bytes  1 entry  protected' \
        '2026-01-01 00:00:00  50 bytes  1 entry  not protected' >want.txt
    diff want.txt out.txt >>out.txt || fail "the list differs"
    expect 0 'entries unknown \(no password given\)  protected' "${tmb[@]}" versions p.tmb
    ;;
recovery_key)
    # A diary protected with its recovery key written out opens with either
    # secret; what is written from it keeps both.
    expect 0 'wrote p.tmb, protected by the password; its recovery key is in key.txt' \
        "${tmb[@]}" encrypt sound.tmb p.tmb --password-file pw.txt --recovery-key-file key.txt
    sed -i 's/\r$//' key.txt
    grep -Eqx '[0-9]{6}(-[0-9]{6}){7}' key.txt || fail "the recovery key is not 8 groups of 6 digits"
    ! grep -aq "$(cat key.txt)" p.tmb || fail "the recovery key is in the diary"
    expect 0 '^p.tmb: protected by a password: sound: 1 entry' \
        "${tmb[@]}" check p.tmb --recovery-key-file key.txt
    expect 0 '' "${tmb[@]}" decrypt p.tmb d.tmb --recovery-key-file key.txt
    cmp sound.tmb d.tmb >>out.txt || fail "the diary opened by its recovery key differs"
    expect 0 "" "${tmb[@]}" search p.tmb there --recovery-key-file key.txt
    grep -q "Hi there" out.txt || fail "search found no day"
    expect 0 'protected by the same password' "${tmb[@]}" repair p.tmb r.tmb --recovery-key-file key.txt
    expect 0 'r.tmb: protected by a password: sound' "${tmb[@]}" check r.tmb --password-file pw.txt
    expect 0 'r.tmb: protected by a password: sound' "${tmb[@]}" check r.tmb --recovery-key-file key.txt
    # Typed with spaces, or split over no separators at all, it is the same key.
    tr '-' ' ' <key.txt >spaces.txt
    expect 0 'sound' "${tmb[@]}" check p.tmb --recovery-key-file spaces.txt
    tr -d '-' <key.txt >bare.txt
    expect 0 'sound' "${tmb[@]}" check p.tmb --recovery-key-file bare.txt
    mkdir "p Versions" && cp p.tmb "p Versions/p 2026-01-02 00-00-00.tmb"
    expect 0 '1 entry  protected' "${tmb[@]}" versions p.tmb --recovery-key-file key.txt
    ;;
recovery_key_refusals)
    expect 0 '' "${tmb[@]}" encrypt sound.tmb p.tmb --password-file pw.txt --recovery-key-file key.txt
    expect 0 '' "${tmb[@]}" encrypt sound.tmb q.tmb --password-file pw.txt --recovery-key-file other.txt
    protect sound.tmb none.tmb
    sed -i 's/\r$//' key.txt
    key=$(cat key.txt)
    # The third group made one more: no longer divisible by 11.
    group3=$(cut -d- -f3 <<<"$key")
    printf '%s-%06d-%s\n' "$(cut -d- -f1-2 <<<"$key")" $((10#$group3 + 1)) "$(cut -d- -f4- <<<"$key")" >typo.txt
    printf '720896-%s\n' "$(cut -d- -f2- <<<"$key")" >over.txt
    printf '%s\n' "${key%?}" >short.txt
    printf '%sx\n' "${key%?}" >letter.txt
    rows=(
        "5|p.tmb: wrong recovery key|p.tmb|other.txt"
        "5|none.tmb: wrong recovery key|none.tmb|key.txt"
        "5|typo.txt: group 3 of the recovery key is mistyped|p.tmb|typo.txt"
        "5|over.txt: group 1 of the recovery key is mistyped|p.tmb|over.txt"
        "5|short.txt: the recovery key is not 48 digits|p.tmb|short.txt"
        "5|letter.txt: the recovery key holds a sign other than digits|p.tmb|letter.txt"
        "3|missing.txt: cannot open|p.tmb|missing.txt"
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r code message file keyfile <<<"$row"
        expect "$code" "^tmb: $message" "${tmb[@]}" check "$file" --recovery-key-file "$keyfile"
        expect "$code" "^tmb: $message" "${tmb[@]}" decrypt "$file" d.tmb --recovery-key-file "$keyfile"
        [ ! -e d.tmb ] || fail "decrypt wrote $file"
    done
    # Damage stays damage, whichever secret is given.
    cp p.tmb hash.tmb && flip_byte hash.tmb 259
    expect 1 'with a damaged header: its hash does not match' "${tmb[@]}" check hash.tmb --recovery-key-file key.txt
    expect 2 'excludes' "${tmb[@]}" check p.tmb --password-file pw.txt --recovery-key-file key.txt
    # An existing key file is refused before the password is asked.
    expect 3 '^tmb: key.txt: already exists' \
        "${tmb[@]}" encrypt sound.tmb e.tmb --password-file pw.txt --recovery-key-file key.txt
    [ ! -e e.tmb ] || fail "encrypt wrote over a key file"
    ;;
stats_figures)
    reading_diary r.tmb
    expect 0 '^Days written: 6$' "${tmb[@]}" stats r.tmb
    for line in 'Words: 18' 'First day written: Tuesday 15 December 2015' \
        "Last day written: $(LC_ALL=C date -d yesterday '+%A %-d %B %Y')" \
        "Current streak: 2 days: $(LC_ALL=C date -d '2 days ago' '+%-d %B %Y') to $(LC_ALL=C date -d yesterday '+%-d %B %Y')" \
        "Longest streak: 2 days: $(LC_ALL=C date -d '2 days ago' '+%-d %B %Y') to $(LC_ALL=C date -d yesterday '+%-d %B %Y')" \
        'Average words per day written: 3.0'; do
        grep -qxF "$line" out.txt || fail "no line \"$line\""
    done
    # A year's months and days.
    expect 0 '^December: 5$' "${tmb[@]}" stats r.tmb --year 2020
    grep -qx 'January: 0' out.txt && grep -qx '2020-12-15: 5' out.txt || fail "the year's table"
    [ "$(grep -c '^2020-' out.txt)" -eq 1 ] || fail "days not written are listed"
    expect 0 '"days_written": 6' "${tmb[@]}" stats r.tmb --json --year 2016
    grep -q '"first_day": "2015-12-15"' out.txt && grep -q '"date": "2016-02-29"' out.txt ||
        fail "the JSON's figures"
    # Nothing written: every figure 0 or "-".
    printf '0\x80' >empty.tmb
    expect 0 '^First day written: -$' "${tmb[@]}" stats empty.tmb
    grep -qx 'Average words per day written: 0' out.txt && grep -qx 'Current streak: 0 days' out.txt &&
        grep -qx 'Weekday written most: -' out.txt || fail "the empty diary's figures"
    expect 0 '"first_day": null' "${tmb[@]}" stats empty.tmb --json
    # A recovery copy is read past its header; damage and a wrong year refused.
    expect 0 '^Days written: 1$' "${tmb[@]}" stats copy.tmb
    expect 4 'cut.tmb: damaged at byte 38' "${tmb[@]}" stats cut.tmb
    for year in 20x6 0000 12345; do
        expect 2 "^tmb: --year $year: give the year as YYYY" "${tmb[@]}" stats r.tmb --year $year
    done
    ;;
tags_list)
    reading_diary r.tmb
    expect 0 '' "${tmb[@]}" tags r.tmb
    # Most days first, then by name; spelt as first written; the to-do
    # list's tag is on no day.
    printf '%s\n' '#dawn: 2 days' '#work: 1 day' '#workshop: 1 day' \
        "$(printf '#\xe6\x97\xa5\xe8\xa8\x98'): 1 day" >want.txt
    diff want.txt out.txt >>out.txt || fail "the tags differ"
    expect 0 '"tag": "#dawn",' "${tmb[@]}" tags r.tmb --json
    grep -q '"days": 2' out.txt || fail "the JSON's days"
    expect 1 'sound.tmb holds no tags' "${tmb[@]}" tags sound.tmb
    # Search, as Find, takes a single tag whole.
    expect 0 '' "${tmb[@]}" search r.tmb '#WORK'
    [ "$(wc -l <out.txt)" -eq 1 ] && grep -q ': day one #work$' out.txt || fail "#work found #workshop"
    expect 0 '^2016-02-29: leap #workshop$' "${tmb[@]}" search r.tmb '#workshop'
    ;;
onthisday_list)
    reading_diary r.tmb
    expect 0 '' "${tmb[@]}" onthisday r.tmb --date 2021-12-15
    printf '%s\n' '2020-12-15 (1 year ago): Harbour at #Dawn' '2015-12-15 (6 years ago): Snow #dawn' >want.txt
    diff want.txt out.txt >>out.txt || fail "the earlier years differ"
    expect 0 '' "${tmb[@]}" onthisday r.tmb --date 2020-02-29
    printf '%s\n' "$(printf '2019-02-28 (1 year ago) (28 Feb): nor this #\xe6\x97\xa5\xe8\xa8\x98')" \
        '2016-02-29 (4 years ago): leap #workshop' >want.txt
    diff want.txt out.txt >>out.txt || fail "29 February's years differ"
    expect 1 '^tmb: nothing was written on 1 June in the years before 2021$' \
        "${tmb[@]}" onthisday r.tmb --date 2021-06-01
    # The week and the month before are the window's, not the earlier years'.
    printf '2\x808\x8012\x802021\x80a week before\x8015\x8011\x802021\x80a month before\x80' >week.tmb
    expect 1 'nothing was written on 15 December' "${tmb[@]}" onthisday week.tmb --date 2021-12-15
    expect 0 '^2015-12-15 \(7984 years ago\): Snow #dawn$' "${tmb[@]}" onthisday r.tmb --date 9999-12-15
    expect 1 'nothing was written' "${tmb[@]}" onthisday r.tmb --date 0001-12-15
    for date in 2021-02-29 2021-13-01 21-12-15 2021-12-1; do
        expect 2 "^tmb: --date $date: give a day of the calendar as YYYY-MM-DD" \
            "${tmb[@]}" onthisday r.tmb --date $date
    done
    # Today, without --date: an entry of today's date a year ago.
    printf "1\\x80$(date -d '1 year ago' '+%-d\x80%-m\x80%Y')\\x80a year ago today\\x80" >ago.tmb
    expect 0 '\(1 year ago\): a year ago today$' "${tmb[@]}" onthisday ago.tmb
    ;;
reading_protected)
    # Protected diaries ask as the other commands do, and read the same.
    reading_diary r.tmb
    protect r.tmb p.tmb
    for command in "stats r.tmb --year 2020" "tags r.tmb" "onthisday r.tmb --date 2021-12-15"; do
        "${tmb[@]}" $command </dev/null >plain.txt 2>&1
        set -- $command
        name=$1
        shift 2
        expect 0 '' "${tmb[@]}" "$name" p.tmb "$@" --password-file pw.txt
        diff plain.txt out.txt >>out.txt || fail "$name reads the protected diary otherwise"
        expect 5 '^tmb: p.tmb: wrong password$' "${tmb[@]}" "$name" p.tmb "$@" --password-file wrong.txt
        expect 2 '^tmb: p.tmb is protected by a password: give the password with --password-file' \
            "${tmb[@]}" "$name" p.tmb "$@"
    done
    ;;
*) echo "unknown case $case_name"; exit 1 ;;
esac
echo "PASS: $case_name"
