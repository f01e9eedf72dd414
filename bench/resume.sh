#!/usr/bin/env bash
# A 1 GiB download broken at 50 % and fetched again: the manager resuming it, the manager
# starting from zero, and `curl -C -` continuing the same file, side by side in one run against
# the reference site inside tools/mac-host; prints the bytes fetched in all against the file's
# size and the time from the drop to the next byte.
#   bench/resume.sh [BUILD_FOLDER] [ROUNDS]     (default: build/, 3 rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target bench_resume vandrell-reference-server > /dev/null
    bash "$root/scripts/setup.d/tls.sh" "$root" > /dev/null
    bash "$root/scripts/setup.d/demo-catalog.sh" "$root" "$build" > /dev/null
    exec "$root/tools/mac-host" -- bash "$0" "$build" "$rounds"
fi

# The demo catalog with one more file beside its installers: nginx and the server's faulty
# files serve it like them.
work=$(mktemp -d /var/tmp/bench-resume.XXXXXX)
trap '"$root/scripts/server" stop --state "$work/state" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp -r "$root/.cache/demo-catalog" "$work/catalog"
name=bench-resume-1gib.pkg
file=$work/catalog/files/$name
size=${VANDRELL_BENCH_BYTES:-$((1024 * 1024 * 1024))} # smaller for a quick look
head -c "$size" /dev/urandom > "$file"
sha=$(openssl dgst -sha256 -r "$file" | cut -d' ' -f1)

printf 'vandrell-release\n1\n%s\nmac\n%s\n%s\n%s' bench-resume 1.0.0 "$sha" "$size" > "$work/release.txt"
signature=$(openssl pkeyutl -sign -rawin -in "$work/release.txt" -inkey "$root/server/dev-release-key.DEVELOPMENT-ONLY.pem" |
    base64 -w0 | tr '+/' '-_' | tr -d '=')

"$root/scripts/server" start --state "$work/state" --fixtures "$work/catalog" --build "$build" > /dev/null
cat "$file" > /dev/null

echo "load before: $(uptime)"
"$build/bench/bench_resume" "https://vandrell-audio.test" "$name" "$size" "$sha" "$signature" "$work/state" "$rounds"
echo "load after: $(uptime)"
