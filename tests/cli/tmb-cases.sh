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
# the path's length (4) and the path in UTF-8, little-endian throughout,
# then (from version 2 on) the BLAKE2b-256 hash of all that.
copy_fields() {
    local diary=$1 path=$2 version=$3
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


# Protected diaries: the key header (143 bytes: the magic, version at 9, key
# derivation at 10, its passes at 11 and memory at 15, salt, nonce, the
# wrapped key, and at 111 the BLAKE2b-256 hash of the bytes before it), the
# stream's header (24 bytes), then chunks of 65536 plain bytes plus 17.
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
    hash=$(head -c 111 "$1" | b2sum -l 256 | cut -c1-64)
    { head -c 111 "$1"; printf "$(sed 's/../\\x&/g' <<<"$hash")"; tail -c +144 "$1"; } >"$1.new"
    mv "$1.new" "$1"
}

case $case_name in
version) expect 0 '^tmb 3\.0\.0\.1$' "${tmb[@]}" --version ;;
help)
    expect 0 'Exit codes: 0 done' "${tmb[@]}" --help
    expect 0 '5 wrong password' "${tmb[@]}" --help
    ;;
command_help)
    for command in check repair export import search encrypt decrypt; do
        expect 0 'Exit codes' "${tmb[@]}" $command --help
    done
    expect 0 'html, md, txt or json' "${tmb[@]}" export --help
    for command in check repair export search encrypt decrypt; do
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
    cp p.tmb hash.tmb && flip_byte hash.tmb 111
    cp p.tmb salt.tmb && flip_byte salt.tmb 30
    cp p.tmb wrap.tmb && flip_byte wrap.tmb 80
    head -c 100 p.tmb >short.tmb
    cp p.tmb version.tmb && put_byte version.tmb 9 02 && reseal version.tmb
    cp p.tmb kdf.tmb && put_byte kdf.tmb 10 01 && reseal kdf.tmb
    cp p.tmb passes.tmb && put_byte passes.tmb 11 0b && reseal passes.tmb
    cp p.tmb memory.tmb && put_byte memory.tmb 18 80 && reseal memory.tmb
    cp p.tmb nomemory.tmb && put_byte nomemory.tmb 18 00 && reseal nomemory.tmb
    rows=(
        "hash.tmb|its hash does not match its bytes"
        "salt.tmb|its hash does not match its bytes"
        "wrap.tmb|its hash does not match its bytes"
        "short.tmb|the file ends at byte 100, inside the header of 143 bytes"
        "version.tmb|version 2 is not known"
        "kdf.tmb|key derivation 1 is not known"
        "passes.tmb|the key derivation.s limits \(11 passes, 65536 KiB of memory\) are outside those allowed \(1 to 10 passes, 8 KiB to 1048576 KiB\)"
        "memory.tmb|the key derivation.s limits \(3 passes, 2097152 KiB of memory\) are outside"
        "nomemory.tmb|the key derivation.s limits \(3 passes, 0 KiB of memory\) are outside"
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
    # The 234 bytes of p.tmb: its stream header at 143, its one chunk at 167.
    head -c 150 p.tmb >cut150.tmb
    head -c 233 p.tmb >cut233.tmb
    cp p.tmb header.tmb && flip_byte header.tmb 150
    cp p.tmb chunk.tmb && flip_byte chunk.tmb 200
    { cat p.tmb; printf x; } >longer.tmb
    # pbig.tmb's chunks begin at 167, 65720 and 131273.
    cp pbig.tmb chunk2.tmb && flip_byte chunk2.tmb 65800
    head -c 65720 pbig.tmb >cut65720.tmb
    head -c 131273 pbig.tmb >cut131273.tmb
    head -c 140000 pbig.tmb >cut140000.tmb
    first='damaged at byte 143: the encrypted stream.s header or first chunk does not authenticate'
    ends='the file ends before the encrypted stream.s final chunk'
    rows=(
        "cut150.tmb|damaged at byte 150: the file ends inside the encrypted stream.s header"
        "cut233.tmb|$first"
        "header.tmb|$first"
        "chunk.tmb|$first"
        "longer.tmb|$first"
        "chunk2.tmb|damaged at byte 65720: chunk 2 of the encrypted stream does not authenticate"
        "cut65720.tmb|damaged at byte 65720: $ends"
        "cut131273.tmb|damaged at byte 131273: $ends"
        "cut140000.tmb|damaged at byte 131273: chunk 3 of the encrypted stream does not authenticate"
    )
    for row in "${rows[@]}"; do
        file=${row%%|*} damage=${row#*|}
        expect 1 "^$file: protected by a password: $damage" "${tmb[@]}" check "$file" --password-file pw.txt
        expect 4 "^tmb: $file: $damage.*tmb repair" "${tmb[@]}" export "$file" --password-file pw.txt
        expect 4 "^tmb: $file: $damage.*tmb repair" "${tmb[@]}" decrypt "$file" d.tmb --password-file pw.txt
        [ ! -e d.tmb ] || fail "decrypt wrote $file"
    done
    ;;
protect_repair)
    # What the authentic chunks hold, protected again under the same
    # password: the records a plain repair keeps of the same plain bytes.
    make_big
    protect big.tmb pbig.tmb
    cp pbig.tmb chunk2.tmb && flip_byte chunk2.tmb 65800
    head -c 65536 big.tmb >firstchunk.tmb
    "${tmb[@]}" repair firstchunk.tmb plainkept.tmb </dev/null >out.txt 2>&1 || fail "plain repair"
    expect 0 '^tmb: kept the 16 records before the damage in r.tmb, protected by the same password; the rest of chunk2.tmb is lost \(byte 65720: chunk 2 ' \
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
    expect 4 '^tmb: p.tmb: protected by a password already$' \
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
    cp pcopy.tmb damaged.tmb && flip_byte damaged.tmb 290
    expect 1 "^damaged.tmb: $named: damaged at byte 224: .*first chunk does not authenticate .* \\(counted from the copy.s first byte; its diary begins at byte 81\\)$" \
        "$tmb" check damaged.tmb --password-file pw.txt
    cp pcopy.tmb header.tmb && flip_byte header.tmb 100
    expect 1 "^header.tmb: $named, with a damaged header: its hash does not match its bytes$" \
        "$tmb" check header.tmb
    # Behind a version 2 header the stream must be bound to it: a stream
    # moved behind another header does not authenticate.
    copy_of p.tmb "$path" >unbound.tmb
    expect 1 "^unbound.tmb: a recovery copy of .*: damaged at byte 256: .*first chunk does not authenticate" \
        "$tmb" check unbound.tmb --password-file pw.txt
    ;;
protect_terminal)
    # Typed on a terminal (a pseudo-terminal from script), never echoed.
    protect sound.tmb p.tmb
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
*) echo "unknown case $case_name"; exit 1 ;;
esac
echo "PASS: $case_name"
