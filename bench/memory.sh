#!/usr/bin/env bash
# Resident memory of the manager's window on the library page of 300 products, scrolled once
# to the end, against the bare window, both shown side by side: without pictures, then with a
# picture of its own for every product (fetched from the server as their cards come into
# view). The ends of the scrolls are kept in BUILD/bench-memory.png and
# BUILD/bench-memory-pictures.png for a look.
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

# Starts both shown, scrolls the manager's library to its end, keeps a screenshot in SHOT.
measure()
{
    local shot=$1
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
    if [ "${2:-}" = pictures ]; then
        bench_wait "the pictures at the end" grep -qs "bench-299.png" "$bench_server_state/nginx/access.jsonl" \
            || { echo "pictures asked for: $(grep -c /pictures/ "$bench_server_state/nginx/access.jsonl")"; return 1; }
    fi
    sleep 3
    import -window root "$shot" 2> /dev/null || true
    app_kib=$(bench_rss_kib "$app") bare_kib=$(bench_rss_kib "$bare")
    kill "$app" "$bare"
    wait "$app" "$bare" 2> /dev/null || true
}

bench_prepare_library 300 no-pictures
measure "$build/bench-memory.png"
awk -v a="$app_kib" -v b="$bare_kib" 'BEGIN { printf "memory without pictures, manager / bare window: %.2fx (%.1f MiB against %.1f MiB)\n", a / b, a / 1024, b / 1024 }'
echo "load: $(uptime)"
bench_stop_server

bench_prepare_library 300
measure "$build/bench-memory-pictures.png" pictures
awk -v a="$app_kib" -v b="$bare_kib" 'BEGIN { printf "memory with 300 distinct pictures, manager / bare window: %.2fx (%.1f MiB against %.1f MiB)\n", a / b, a / 1024, b / 1024 }'
bench_stop_server
echo "load: $(uptime)"
