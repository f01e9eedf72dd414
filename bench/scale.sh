#!/usr/bin/env bash
# A large library against one 60 Hz frame (Google Benchmark): a receipt scan of 1,000 receipts
# (the worker's part, the message thread's part per scan, and the start-up's scan on the
# message thread), applyCatalog of the server's answer for 2,000 products, and the library
# page's update() over them; "of_a_frame" below 1 fits in a frame.
#   bench/scale.sh [BUILD_FOLDER] [BENCHMARK_OPTIONS...]     (default: build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true

if [ "${MAC_HOST:-}" != 1 ]; then
    cmake --build "$build" --target VandrellAudioManager bench_scale e2e-sign-in vandrell-reference-server > /dev/null
    exec "$root/tools/mac-host" --xvfb -- bash "$0" "$build" "$@"
fi

# shellcheck source=bench/lib/manager.sh
source "$root/bench/lib/manager.sh"
trap 'bench_stop_server' EXIT
bench_prepare_library 2000 no-pictures,few-releases
bench_stop_server

"$build/bench/bench_scale" "$bench_cache" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
echo "load: $(uptime)"
