#!/usr/bin/env bash
# Resident memory of the manager's window on the library page of 300 products without
# pictures, scrolled once to the end, against the bare window, both shown side by side
# (bench/library.sh measures what the pictures add). The end of the scroll is kept in
# BUILD/bench-memory.png for a look.
#   bench/memory.sh [BUILD_FOLDER]     (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager VandrellBenchBare e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'kill $(jobs -p) 2> /dev/null || true; bench_stop_server' EXIT

# Starts both shown, scrolls the manager's library to its end and back, prints both.
measure()
{
    rm -f "$bench_log"
    "$bench_app" > /dev/null 2>&1 &
    local app=$!
    "$bench_bare" > /dev/null 2>&1 &
    local bare=$!
    bench_wait "the library page" grep -qs "Library page painted" "$bench_log"
    local window
    window=$(xdotool search --onlyvisible --name '^Vandrell Audio Manager$' | head -n 1)
    xdotool mousemove --window "$window" 700 500
    xdotool click --repeat 2000 --delay 2 5 # the wheel, down to the end
    sleep 3
    import -window root "$build/bench-memory.png" 2> /dev/null || true
    app_kib=$(bench_rss_kib "$app") bare_kib=$(bench_rss_kib "$bare")
    kill "$app" "$bare"
    wait "$app" "$bare" 2> /dev/null || true
}

bench_prepare_library 300 no-pictures
measure
awk -v a="$app_kib" -v b="$bare_kib" 'BEGIN { printf "memory without pictures, manager / bare window: %.2fx (%.0f MiB against %.0f MiB)\n", a / b, a / 1024, b / 1024 }'
bench_stop_server
echo "load: $(uptime)"
