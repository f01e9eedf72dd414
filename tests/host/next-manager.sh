#!/usr/bin/env bash
# The newer manager of the demo catalog: this build's program reporting the catalog's newest
# manager version, packaged in an application bundle, installed, and started by the system's
# opener from /Applications as macOS's open starts it.
set -euo pipefail

build=$1
root=${VANDRELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}

# A stand-in host of its own, also inside the one the tests share: the bundle, its receipt
# and the manager left running go with it, and the tests of the manager's own update never
# meet them.
if [ "${MAC_HOST_NEXT_MANAGER_TEST:-}" != 1 ]; then
    exec env MAC_HOST_NEXT_MANAGER_TEST=1 "$root/tools/mac-host" --xvfb -- bash "$0" "$@"
fi

fail()
{
    echo "FAIL: $*"
    [ -f "${log:-}" ] && cat "$log"
    ps -ef
    exit 1
}

version=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["hub"]["releases"]["mac"][0]["version"])' \
    "$root/server/fixtures/catalog.json")
work=$(mktemp -d)
log="$HOME/Library/Logs/Vandrell Audio/Manager/Logs/manager.log"
app="/Applications/Vandrell Audio Manager.app"
# The manager started here ends with the stand-in host's process namespace.
trap 'rm -rf "$work"' EXIT

strip --strip-all -o "$work/program" "$build/bin/vandrell-audio-manager-next"
"$root/tools/make-pkg" --code vandrell-audio-manager --version "$version" --name "Vandrell Audio Manager" \
    --app "Vandrell Audio Manager.app" --executable "$work/program" --out "$work/manager.pkg"
/usr/sbin/installer -pkg "$work/manager.pkg" -target / > /dev/null || fail "the package did not install"
cmp -s "$work/program" "$app/Contents/MacOS/Vandrell Audio Manager" || fail "the bundle does not hold the program"

/usr/bin/xdg-open "$app" || fail "the opener refused the bundle"
for _ in $(seq 100); do
    grep -qF "Vandrell Audio Manager $version" "$log" 2> /dev/null && break
    sleep 0.1
done
grep -qF "Vandrell Audio Manager $version" "$log" 2> /dev/null || fail "the started manager did not report $version"
pgrep -f "^$app/Contents/MacOS/Vandrell Audio Manager" > /dev/null || fail "the manager did not keep running"

echo "next manager: ok"
