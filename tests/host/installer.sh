#!/usr/bin/env bash
# shellcheck disable=SC2016,SC2015 # scripts for the shell inside stay unexpanded; "a && b || fail" ends the test
# make-pkg and the installer stand-in: a package installs its bundles and its receipt owned
# by root with sane modes; a file that is not a valid package fails and installs nothing. Then
# the privileged job script of the manager, run through osascript, installs and removes with
# the programs at the paths it calls.
set -euo pipefail

source_dir=${VANDRELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}

# A stand-in host of its own: its /Library and /Applications start empty.
if [ "${MAC_HOST_INSTALLER_TEST:-}" != 1 ]; then
    exec env MAC_HOST_INSTALLER_TEST=1 "$source_dir/tools/mac-host" -- bash "$0" "$@"
fi

fail() { echo "FAIL: $*"; exit 1; }
make_pkg="$source_dir/tools/make-pkg"
receipts="/Library/Application Support/Vandrell Audio/Installed"
work=$(mktemp -d)
umask 077 # as in the job script: the installer must not let it shape the installed modes

"$make_pkg" --code nebula-verb --version 1.2.0 --name "Nebula Verb" --vst3 "Nebula Verb.vst3" \
    --au "Nebula Verb.component" --app "Nebula Verb.app" --installed-at 2025-01-02T03:04:05Z \
    --size-padding 100000 --out "$work/nebula.pkg"
"$make_pkg" --code nebula-verb --version 1.2.0 --name "Nebula Verb" --vst3 "Nebula Verb.vst3" \
    --au "Nebula Verb.component" --app "Nebula Verb.app" --installed-at 2025-01-02T03:04:05Z \
    --size-padding 100000 --out "$work/again.pkg"
cmp -s "$work/nebula.pkg" "$work/again.pkg" || fail "make-pkg is not reproducible"

# An existing folder keeps its mode.
(umask 022 && mkdir -p /Library/Audio/Plug-Ins/VST3)
chmod 775 /Library/Audio/Plug-Ins/VST3

installer -pkg "$work/nebula.pkg" -target / >"$work/out" || fail "the package did not install: $(cat "$work/out")"
[ "$(cat "$work/out")" = $'installer: Package name is Nebula Verb\ninstaller: Installing at base path /\ninstaller: The install was successful.' ] ||
    fail "installer said: $(cat "$work/out")"

python3 - "$receipts/nebula-verb.json" <<'EOF' || fail "the receipt is not what the manager reads"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert r == {"product": "nebula-verb", "name": "Nebula Verb", "version": "1.2.0",
             "installed_at": "2025-01-02T03:04:05Z",
             "components": {"vst3": "/Library/Audio/Plug-Ins/VST3/Nebula Verb.vst3",
                            "au": "/Library/Audio/Plug-Ins/Components/Nebula Verb.component",
                            "app": "/Applications/Nebula Verb.app"}}, r
assert list(r["components"]) == ["vst3", "au", "app"], r
EOF

for path in "/Library/Audio/Plug-Ins/VST3/Nebula Verb.vst3/Contents/MacOS/Nebula Verb" \
    "/Library/Audio/Plug-Ins/Components/Nebula Verb.component/Contents/Info.plist" \
    "/Applications/Nebula Verb.app/Contents/MacOS/Nebula Verb" "$receipts/nebula-verb.json"; do
    [ -f "$path" ] || fail "not installed: $path"
done
# Owner, group and mode of everything the package brought, and of the folders it created.
listing=$(find /Library /Applications -mindepth 1 ! -path /Library/Audio/Plug-Ins/VST3 -printf '%u:%g %m %y %p\n')
bad=$(grep -v -E '^root:root (755 d|644 f|755 f) ' <<<"$listing" || true)
[ -z "$bad" ] || fail "not owned by root with sane modes: $bad"
grep -q "755 f /Applications/Nebula Verb.app/Contents/MacOS/Nebula Verb" <<<"$listing" || fail "the app is not executable"
[ "$(stat -c %a /Library/Audio/Plug-Ins/VST3)" = 775 ] || fail "an existing folder's mode changed"
[ "$(tail -n 1 "$MAC_HOST_CONTROL/installer-calls")" = "installed Nebula Verb" ] || fail "the install was not recorded"

# Files that are not valid packages: each fails with status 1 and installs nothing.
head -c 3000 /dev/urandom >"$work/random.pkg"
: >"$work/empty.pkg"
head -c 20000 "$work/nebula.pkg" >"$work/cut.pkg"
python3 - "$work" <<'EOF'
import io, os, sys, tarfile
work = sys.argv[1]
def package(name, *members):
    with tarfile.open(os.path.join(work, name), "w") as tar:
        for info, data in members:
            tar.addfile(info, io.BytesIO(data) if data is not None else None)
def file(path, data=b"x"):
    info = tarfile.TarInfo(path); info.size = len(data); return info, data
def link(path, target, kind=tarfile.SYMTYPE):
    info = tarfile.TarInfo(path); info.type = kind; info.linkname = target; return info, None
def node(path, kind):
    info = tarfile.TarInfo(path); info.type = kind; return info, None
package("absolute.pkg", file("Applications/A.app/ok"), file("/Applications/B.app/x"))
package("dotdot.pkg", file("Applications/A.app/ok"), file("Applications/../../x"))
package("through-link.pkg", file("Applications/A.app/ok"), link("Applications/L.app", "/root"),
        file("Applications/L.app/x"))
package("hard-link.pkg", file("Applications/A.app/ok"), link("Applications/H", "etc/passwd", tarfile.LNKTYPE))
package("device.pkg", file("Applications/A.app/ok"), node("Applications/null", tarfile.CHRTYPE))
package("fifo.pkg", file("Applications/A.app/ok"), node("Applications/fifo", tarfile.FIFOTYPE))
loose, tool, folder = file("Applications/Loose.app/data"), file("Applications/Loose.app/tool"), node("Applications/Loose.app", tarfile.DIRTYPE)
loose[0].mode, tool[0].mode, folder[0].mode = 0o666, 0o4777, 0o777
package("loose.pkg", folder, loose, tool)
EOF
rm -rf /Applications/* /Library/*
for bad in random empty cut absolute dotdot through-link hard-link device fifo missing; do
    status=0
    installer -pkg "$work/$bad.pkg" -target / >/dev/null 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "$bad.pkg: status $status"
    grep -q '^installer: Error' "$work/err" || fail "$bad.pkg: no error message: $(cat "$work/err")"
    [ -z "$(find /Applications /Library -mindepth 1)" ] || fail "$bad.pkg installed something: $(find /Applications /Library -mindepth 1)"
    [ "$(tail -n 1 "$MAC_HOST_CONTROL/installer-calls")" = "failed $work/$bad.pkg" ] || fail "$bad.pkg: failure not recorded"
done

# Loose modes in a package: no write permission for group and others, no set-id bit.
installer -pkg "$work/loose.pkg" -target / >/dev/null || fail "loose.pkg did not install"
[ "$(stat -c %a /Applications/Loose.app /Applications/Loose.app/data /Applications/Loose.app/tool | paste -sd ' ')" = "755 644 755" ] ||
    fail "loose modes: $(stat -c '%a %n' /Applications/Loose.app /Applications/Loose.app/*)"
rm -rf /Applications/Loose.app

# The privileged job script: install items re-checked on a private copy, removals refusing
# links and files that root does not own, all behind one prompt.
q() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
prefix='umask 077; '\
't=/var/tmp; l=$t/VandrellAudioManager.lock; d=; c=; g=; h=0; k=0; '\
'quit() { [ -z "$c" ] || kill -TERM "$c" 2> /dev/null; [ -z "$d" ] || /bin/rm -rf -- "$d"; [ "$h" = 0 ] || /bin/rm -rf -- "$l"; '\
'[ -z "$g" ] || kill -TERM "$g" 2> /dev/null; c=; d=; h=0; g=; }; '\
'trap '\''quit; exit 143'\'' TERM INT HUP PIPE; '\
'bg() { "$@" & c=$!; wait "$c"; r=$?; c=; return "$r"; }; '\
'lock() { e=0; f=0; while ! /bin/mkdir "$l" 2> /dev/null; do o=$(/bin/cat "$l/pid" 2> /dev/null); q=${o%% *}; '\
'if [ -L "$l" ] || [ ! -d "$l" ] || [ "$(/usr/bin/stat -f%u "$l")" != 0 ] '\
'|| { [ -n "$o" ] && { ! kill -0 "$q" 2> /dev/null || [ "$(/bin/ps -o lstart= -p "$q" 2> /dev/null)" != "${o#"$q" }" ]; }; } '\
'|| { [ -z "$o" ] && [ "$e" = 1 ]; } '\
'|| [ -n "$(/usr/bin/find "$l" -prune -mmin +$((w / 60 + 1)) 2> /dev/null)" ]; '\
'then /bin/rm -rf -- "$l"; e=0; [ "$f" = 0 ] || bg /bin/sleep 1; f=1; else [ -n "$o" ] || e=1; f=0; bg /bin/sleep 1; fi; '\
'done; h=1; echo "$$ $(/bin/ps -o lstart= -p $$ 2> /dev/null)" > "$l/pid"; }; '\
'work() { for o in "$t"/VandrellAudioManager-*; do n=${o#"$t"/VandrellAudioManager-}; '\
'case $n in *[!0-9a-f]*) continue ;; esac; '\
'[ ${#n} = 32 ] && [ ! -L "$o" ] && [ -d "$o" ] && [ "$(/usr/bin/stat -f%u "$o")" = 0 ] && /bin/rm -rf -- "$o"; done; '\
'n=$(/usr/bin/od -An -N16 -tx1 /dev/urandom | /usr/bin/tr -d '\'' \n'\''); case $n in *[!0-9a-f]*) return ;; esac; '\
'[ ${#n} = 32 ] && /bin/mkdir "$t/VandrellAudioManager-$n" && d=$t/VandrellAudioManager-$n; }; '\
'cpk() { bg /usr/bin/perl -e '\''use Fcntl; my ($p, $n, $o) = @ARGV; my ($f, $w); '\
'sysopen ($f, $p, O_RDONLY | O_NONBLOCK | O_NOFOLLOW) && -f $f && (-s _) == $n && fcntl ($f, F_SETFL, 0) '\
'&& sysopen ($w, $o, O_WRONLY | O_CREAT | O_EXCL, 0600) or exit 1; $n++; '\
'while ($n > 0) { my $r = sysread ($f, my $b, $n < 1048576 ? $n : 1048576); defined $r or exit 1; $r or last; '\
'(syswrite ($w, $b) // -1) == $r or exit 1; $n -= $r; } close ($w) or exit 1'\'' "$1" "$2" "$d/p.pkg" 2> /dev/null; }; '\
'inst() { rc=-1; if [ -n "$d" ] && [ -f "$2" ] && [ ! -L "$2" ] && [ "$(/usr/bin/stat -f%z "$2")" = "$4" ] && cpk "$2" "$4" '\
'&& [ -f "$d/p.pkg" ] && [ ! -L "$d/p.pkg" ] && [ "$(/usr/bin/stat -f%z "$d/p.pkg")" = "$4" ] '\
'&& [ "$(/usr/bin/shasum -a 256 "$d/p.pkg" | /usr/bin/cut -d'\'' '\'' -f1)" = "$3" ]; '\
'then bg /usr/sbin/installer -pkg "$d/p.pkg" -target / > /dev/null 2>&1; rc=$?; fi; '\
'[ -z "$d" ] || /bin/rm -f -- "$d/p.pkg"; echo "ITEM $1 $rc"; }; '\
'rmitem() { rc=0; if [ -L "$2" ]; then rc=-1; elif [ -e "$2" ]; then rc=-1; '\
'p=$(/usr/bin/dirname "$2"); n=$(/usr/bin/basename "$2"); '\
'if cd -P "$p" 2> /dev/null && [ "$(/bin/pwd -P)" = "$p" ] && [ ! -L "$n" ] && [ "$(/usr/bin/stat -f%u "$n")" = 0 ]; '\
'then /bin/rm -rf -- "$n"; rc=$?; fi; cd /; fi; [ "$rc" = 0 ] || k=1; echo "ITEM $1 $rc"; }; '\
'rmrec() { if [ "$k" = 0 ]; then rmitem "$1" "$2"; else echo "ITEM $1 -1"; fi; }; '\
'w=60; (/bin/sleep "$w" & s=$!; trap '\''kill "$s"; exit'\'' TERM; wait "$s"; kill -TERM $$) < /dev/null > /dev/null 2>&1 & g=$!; lock; work; '

cp "$work/nebula.pkg" "$work/Nebula Verb (it's new).pkg"
package="$work/Nebula Verb (it's new).pkg"
digest=$(sha256sum "$package" | cut -d' ' -f1)
size=$(stat -c %s "$package")
mkdir -p /Applications/Old.app /Applications/Theirs.app /Library/Audio/Plug-Ins/VST3 /Library/Real
chown 1234 /Applications/Theirs.app
ln -s /Library/Real /Applications/Link.app
ln -s /Library /Library/Via
mkdir -p /Library/Real/Inside.vst3

script=$prefix
script+="inst 0 $(q "$package") $(q "$digest") $(q "$size"); "
script+="inst 1 $(q "$package") $(q "${digest/a/b}") $(q "$size"); "
script+="inst 2 $(q "$work/random.pkg") $(q "$(sha256sum "$work/random.pkg" | cut -d' ' -f1)") $(q 3000); "
script+="k=0; rmitem 3 $(q /Applications/Old.app); "
script+="rmitem 4 $(q /Applications/Gone.app); "
script+="rmitem 5 $(q /Applications/Link.app); "
script+="rmitem 6 $(q /Applications/Theirs.app); "
script+="rmitem 7 $(q /Library/Via/Real/Inside.vst3); quit; "
escaped=${script//\\/\\\\}
escaped=${escaped//\"/\\\"}
: >"$MAC_HOST_CONTROL/osascript-calls"
osascript -e "do shell script \"$escaped\" with administrator privileges" >"$work/out" 2>&1 || fail "the job failed: $(cat "$work/out")"
[ "$(cat "$work/out")" = "$(printf 'ITEM %s\n' '0 0' '1 -1' '2 1' '3 0' '4 0' '5 -1' '6 -1' '7 -1')" ] ||
    fail "the job reported: $(cat "$work/out")"
[ "$(wc -l <"$MAC_HOST_CONTROL/osascript-calls")" = 1 ] || fail "not exactly one prompt"
[ -f "$receipts/nebula-verb.json" ] || fail "the job did not install the package"
[ ! -e /Applications/Old.app ] || fail "Old.app was not removed"
[ -d /Library/Real/Inside.vst3 ] && [ -L /Applications/Link.app ] && [ -d /Applications/Theirs.app ] ||
    fail "a refused removal removed something"

# The same functions under the shell that macOS's /bin/sh is: bash in POSIX mode.
script=$prefix
script+="inst 0 $(q "$package") $(q "$digest") $(q "$size"); "
script+="inst 1 $(q "$package") $(q "${digest/a/b}") $(q "$size"); "
script+="k=0; rmitem 4 $(q /Applications/Gone.app); quit; "
(cd / && env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin bash --posix -c "$script") >"$work/out" 2>&1 || fail "bash --posix: $(cat "$work/out")"
[ "$(cat "$work/out")" = "$(printf 'ITEM %s\n' '0 0' '1 -1' '4 0')" ] || fail "bash --posix reported: $(cat "$work/out")"
leftovers=(/var/tmp/VandrellAudioManager-* /var/tmp/VandrellAudioManager.lock)
for leftover in "${leftovers[@]}"; do
    [ ! -e "$leftover" ] || fail "the job left its private folder or its lock behind: ${leftovers[*]}"
done

rm -rf "$work"
echo "installer: ok"
