#!/usr/bin/env bash
# The stat stand-in answers the BSD forms -f%z (size) and -f%u (owner id) as GNU stat's
# -c%s and -c%u do, without following a symbolic link, and leaves every GNU form to GNU stat.
set -euo pipefail

source_dir=${VANDRELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
if [ "${MAC_HOST:-}" != 1 ]; then
    exec "$source_dir/tools/mac-host" -- bash "$0" "$@"
fi

fail() { echo "FAIL: $*"; exit 1; }
gnu=/usr/lib/mac-host/gnu-stat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 12345 /dev/zero >"$work/file"
: >"$work/empty"
head -c 7 /dev/zero >"$work/with space 'and quote'"
chown 1234 "$work/with space 'and quote'"
mkdir "$work/folder"
ln -s file "$work/link"

for f in "$work/file" "$work/empty" "$work/with space 'and quote'" "$work/folder" "$work/link"; do
    for form in "-f%z" "-f %z" "-f%u" "-f %u"; do
        case $form in
            *z) expected=$("$gnu" -c%s "$f") ;;
            *u) expected=$("$gnu" -c%u "$f") ;;
        esac
        # shellcheck disable=SC2086
        answer=$(/usr/bin/stat $form "$f") || fail "stat $form failed on $f"
        [ "$answer" = "$expected" ] || fail "stat $form '$f' answered '$answer', GNU stat '$expected'"
    done
done
[ "$(stat -f%u "$work/with space 'and quote'")" = 1234 ] || fail "the owner id of a file of another account"
[ "$(stat -L -f%z "$work/link")" = 12345 ] || fail "-L does not follow the link"
[ "$(stat -f'%z %u' "$work/file" "$work/empty")" = $'12345 0\n0 0' ] || fail "a format with two fields over two files"

# The type in words, and without a file the open file of standard input (what root's script
# checks the package it opened with).
mkfifo "$work/pipe"
[ "$(stat -f '%HT %z' "$work/file" "$work/empty" "$work/folder" "$work/link" "$work/pipe" /dev/null | paste -sd ,)" = \
    "Regular File 12345,Regular File 0,Directory $("$gnu" -c%s "$work/folder"),Symbolic Link 4,Fifo File 0,Character Device 0" ] ||
    fail "%HT: $(stat -f '%HT %z' "$work/file" "$work/empty" "$work/folder" "$work/link" "$work/pipe" /dev/null | paste -sd ,)"
[ "$(stat -f '%HT %z' <"$work/file")" = "Regular File 12345" ] || fail "stat of standard input"
[ "$(stat -f '%HT' 3<>"$work/pipe" <&3)" = "Fifo File" ] || fail "stat of a pipe on standard input"

if stat -f%z "$work/missing" 2>/dev/null; then
    fail "a missing file gave a size"
fi

# Every other call is GNU stat's.
[ "$(stat -c '%s %n' "$work/file")" = "12345 $work/file" ] || fail "stat -c"
[ "$(stat --printf='%s' "$work/file")" = 12345 ] || fail "stat --printf"
[ "$(stat -f -c %T /)" = "$("$gnu" -f -c %T /)" ] || fail "GNU's file-system form -f"

echo "bsd stat: ok"
