#!/usr/bin/env bash
# A 1 GiB download by the manager against `curl -o` of the same address and against the
# transfer alone (`curl -o /dev/null`), side by side in one run against the reference site's
# nginx inside tools/mac-host; prints the ratios: throughput (manager / curl -o, manager /
# the transfer alone) and the time from the last byte to the task's "ready" against the
# transfer.
#   bench/download.sh [BUILD_FOLDER] [ROUNDS]     (default: build/, 5 rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target bench_download vandrell-reference-server > /dev/null
    # The development certificates and the demo catalog, as a fresh clone lacks them (quick
    # when they are there).
    bash "$root/scripts/setup.d/tls.sh" "$root" > /dev/null
    bash "$root/scripts/setup.d/demo-catalog.sh" "$root" "$build" > /dev/null
    exec "$root/tools/mac-host" -- bash "$0" "$build" "$rounds"
fi

# The demo catalog with one more file beside its installers: nginx serves it like them.
work=$(mktemp -d /var/tmp/bench-download.XXXXXX)
trap '"$root/scripts/server" stop --state "$work/state" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp -r "$root/.cache/demo-catalog" "$work/catalog"
name=bench-1gib.pkg
file=$work/catalog/files/$name
size=${VANDRELL_BENCH_BYTES:-$((1024 * 1024 * 1024))} # smaller for a quick look
head -c "$size" /dev/urandom > "$file"
sha=$(openssl dgst -sha256 -r "$file" | cut -d' ' -f1)

# Signed as the server signs a release, so the manager accepts it.
printf 'vandrell-release\n1\n%s\nmac\n%s\n%s\n%s' bench-download 1.0.0 "$sha" "$size" > "$work/release.txt"
signature=$(openssl pkeyutl -sign -rawin -in "$work/release.txt" -inkey "$root/server/dev-release-key.DEVELOPMENT-ONLY.pem" |
    base64 -w0 | tr '+/' '-_' | tr -d '=')

"$root/scripts/server" start --state "$work/state" --fixtures "$work/catalog" --build "$build" > /dev/null
cat "$file" > /dev/null # both sides read it from nginx's warm cache

echo "load before: $(uptime)"
"$build/bench/bench_download" "https://vandrell-audio.test/files/$name" "$size" "$sha" "$signature" "$rounds"
echo "load after: $(uptime)"
