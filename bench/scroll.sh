#!/usr/bin/env bash
# The library of 300 products with a picture of its own each, scrolled from the top to the
# end in wheel steps: frame times (median, 99th percentile) against a bare component
# repainting the same area, in one run.
#   bench/scroll.sh [BUILD_FOLDER] [STEP_PIXELS]     (default: build/, 44: one wheel click)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

cmake --build "$build" --target bench_scroll >/dev/null
DISPLAY=:59000 "$root/tools/mac-host" -- "$build/bench/bench_scroll" "$@"
echo "load: $(uptime)"
