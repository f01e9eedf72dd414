#!/usr/bin/env bash
# Exec to the first painted library page of 300 products from the cached library (signed in,
# offline), against the bare window's exec to first paint, in turn in one run, as a ratio.
#   bench/startup.sh [BUILD_FOLDER] [ROUNDS]     (default: build/, 9 rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-9}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager VandrellBenchBare bench_startup e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build" "$rounds"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'bench_stop_server' EXIT
bench_prepare_library 300
bench_stop_server # offline from here: the library comes from the cache

"$build/bench/bench_startup" "$bench_app" "$bench_log" "$bench_bare" "$rounds"
echo "load: $(uptime)"
