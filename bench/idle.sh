#!/usr/bin/env bash
# The manager started in the background (hidden, in the menu bar), signed in with a library of
# 300 products, against the bare window started the same way, side by side for SECONDS:
# CPU time used (user + system) and wake-ups (context switches) of each, as ratios.
#   bench/idle.sh [BUILD_FOLDER] [ROUNDS] [SECONDS]     (default: build/, 3 rounds, 120 s)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
seconds=${3:-120}

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager VandrellBenchBare e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build" "$rounds" "$seconds"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'kill $(jobs -p) 2> /dev/null || true; bench_stop_server' EXIT
bench_prepare_library 300

hz=$(getconf CLK_TCK)
cpu_ratios=() wake_ratios=()
for round in $(seq "$rounds"); do
    rm -f "$bench_log"
    "$bench_app" --background > /dev/null 2>&1 &
    app=$!
    "$bench_bare" --background > /dev/null 2>&1 &
    bare=$!
    bench_wait "the manager's background start" grep -qs "Started in the background" "$bench_log"
    sleep 5 # the first refresh and the receipt scan belong to the start, not to the idle time

    app_ticks=$(bench_cpu_ticks "$app") bare_ticks=$(bench_cpu_ticks "$bare")
    app_wakes=$(bench_wakeups "$app") bare_wakes=$(bench_wakeups "$bare")
    sleep "$seconds"
    app_ticks=$(($(bench_cpu_ticks "$app") - app_ticks)) bare_ticks=$(($(bench_cpu_ticks "$bare") - bare_ticks))
    app_wakes=$(($(bench_wakeups "$app") - app_wakes)) bare_wakes=$(($(bench_wakeups "$bare") - bare_wakes))
    kill "$app" "$bare"
    wait "$app" "$bare" 2> /dev/null || true

    cpu=$(awk -v a="$app_ticks" -v b="$bare_ticks" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
    wake=$(awk -v a="$app_wakes" -v b="$bare_wakes" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
    cpu_ratios+=("$cpu") wake_ratios+=("$wake")
    awk -v r="$round" -v a="$app_ticks" -v b="$bare_ticks" -v hz="$hz" -v s="$seconds" -v aw="$app_wakes" -v bw="$bare_wakes" \
        'BEGIN { printf "round %d: manager %.2f %% of a core, %.0f wake-ups/s; bare window %.2f %%, %.0f wake-ups/s\n",
                 r, 100 * a / hz / s, aw / s, 100 * b / hz / s, bw / s }'
done

echo "idle CPU time, manager / bare window: $(bench_median "${cpu_ratios[@]}")x (median of $rounds rounds of $seconds s)"
echo "idle wake-ups, manager / bare window: $(bench_median "${wake_ratios[@]}")x"
echo "load: $(uptime)"
