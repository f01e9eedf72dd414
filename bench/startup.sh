#!/usr/bin/env bash
# Exec to the first painted library page from the cached library (signed in, offline), against
# the bare window's exec to first paint, in turn in one run, as a ratio: with 300 and with
# 2,000 products, warm and cold (the programs, their libraries and the manager's caches
# dropped from the page cache before each start). Every product has a receipt.
#   bench/startup.sh [BUILD_FOLDER] [ROUNDS] [COUNTS]     (default: build/, 9 rounds, "300 2000")
# VANDRELL_BENCH_OTHER names another build of the manager to start in the same rounds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-9}
counts=${3:-300 2000}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager VandrellBenchBare bench_startup e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build" "$rounds" "$counts"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'bench_stop_server' EXIT
evict_list=$(mktemp)
for program in "$bench_app" "$bench_bare" ${VANDRELL_BENCH_OTHER:-}; do
    echo "$program"
    ldd "$program" | awk '/=> \// { print $3 }'
done | sort -u > "$evict_list"
dirname "$bench_cache" >> "$evict_list"
echo "$HOME/Library/Caches" >> "$evict_list"
echo "$HOME/Library/Application Support/Vandrell Audio/Installed" >> "$evict_list"

for count in $counts; do
    # Thousands of products: only the first ones keep their packages (the server checks them all).
    bench_prepare_library "$count" "$([ "$count" -gt 300 ] && echo few-releases)"
    bench_stop_server # offline from here: the library comes from the cache
    bench_write_receipts "$MAC_HOST_STATE/catalog" # every product installed: the start reads them all
    echo "== $count products"
    "$build/bench/bench_startup" "$bench_app" "$bench_log" "$bench_bare" "$rounds" "" ${VANDRELL_BENCH_OTHER:-}
    echo "load: $(uptime)"
    "$build/bench/bench_startup" "$bench_app" "$bench_log" "$bench_bare" "$rounds" "$evict_list" ${VANDRELL_BENCH_OTHER:-}
    echo "load: $(uptime)"
done
