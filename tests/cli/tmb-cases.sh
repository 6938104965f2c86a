#!/usr/bin/env bash
# One case of the tmb tool, run as a user would: its exit code, its message
# and the files it leaves. Usage: tmb-cases.sh CASE TMB..., where TMB... is
# the program with any emulator in front (Wine for tmb.exe).
set -u
case_name=$1
tmb=("${@:2}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# 5 March 2002 "Hi there" (two lines) and the to-do list "milk".
printf '2\x805\x803\x802002\x80Hi there\r\r\nsecond line\x8098\x8098\x809999\x80milk\x80' >sound.tmb
# The same cut inside the month of the second record (the to-do list's).
head -c 38 sound.tmb >cut.tmb

# A recovery copy: the header as data/RecoveryCopy.h lays it out, then a
# diary file's bytes. copy_of DIARY [PATH [VERSION]]: the magic, the version
# (4 bytes), the stamp known (1), the diary's size and last write time (8
# each), the copy's time 2026-12-13 14:05:09 UTC (8, in 100 ns since 1601),
# the path's length (4) and the path in UTF-8, little-endian throughout.
copy_of() {
    local diary=$1 path=${2-} version=${3-1}
    local length
    length=$(printf '%s' "$path" | wc -c)
    printf 'Tamsel Diary Recovery\r\n\x1A'
    printf "\\x$(printf %02x "$version")\\x00\\x00\\x00"
    printf '\x01'
    printf "\\x$(printf %02x "$(wc -c <"$diary")")\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    printf '\x00\x40\x0d\x82\x33\x48\xdb\x01'
    printf '\x80\xd8\x59\xf6\x0a\x8b\xdd\x01'
    printf "\\x$(printf %02x "$length")\\x00\\x00\\x00"
    printf '%s' "$path"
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
    "$@" >out.txt 2>&1
    local got=$?
    # Windows ends its console lines with CR LF.
    sed -i 's/\r$//' out.txt
    [ "$got" -eq "$code" ] || fail "exit code $got, expected $code: $*"
    [ -z "$regex" ] || grep -Eq -- "$regex" out.txt || fail "no line matching /$regex/: $*"
}

case $case_name in
version) expect 0 '^tmb 3\.0\.0\.1$' "${tmb[@]}" --version ;;
help) expect 0 'Exit codes: 0 done' "${tmb[@]}" --help ;;
command_help)
    for command in check repair export import search; do
        expect 0 'Exit codes' "${tmb[@]}" $command --help
    done
    expect 0 'html, md, txt or json' "${tmb[@]}" export --help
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
    # The offset counts the 57 + 24 bytes of the header too: 81 + 38.
    expect 1 '^cutcopy.tmb: a recovery copy of "C:.*" made 2026-12-13 14:05:09 UTC: damaged at byte 119, record 2 of 2: expected the month \(a number\), found the end of the file \(counted from the copy.s first byte; its diary begins at byte 81\)$' \
        "$tmb" check cutcopy.tmb
    expect 1 '^cuthead.tmb: a recovery copy with a damaged header: the file ends inside the header$' \
        "$tmb" check cuthead.tmb
    copy_of sound.tmb "$path" 2 >version2.tmb
    expect 1 '^version2.tmb: a recovery copy with a damaged header: version 2 is not known$' \
        "$tmb" check version2.tmb
    ;;
copy_export)
    "$tmb" export sound.tmb --format json -o sound.json >out.txt 2>&1 || fail "export of the diary failed"
    expect 0 '' "$tmb" export copy.tmb --format json -o copy.json
    cmp sound.json copy.json >>out.txt || fail "the copy's export differs from the diary's"
    ;;
copy_export_damaged)
    expect 4 '^tmb: cuthead.tmb: a recovery copy with a damaged header: the file ends inside the header$' \
        "$tmb" export cuthead.tmb
    expect 4 'cutcopy.tmb: damaged at byte 119, .*its diary begins at byte 81\).*tmb repair' \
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
*) echo "unknown case $case_name"; exit 1 ;;
esac
echo "PASS: $case_name"
