#!/usr/bin/env bash
# The library page with 300 products and pictures against plain toolkit cards, as ratios.
#   bench/library.sh [BUILD_FOLDER] [ROUNDS]     (default: build/, 9 rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

cmake --build "$build" --target bench_library >/dev/null
DISPLAY=:59000 "$root/tools/mac-host" -- "$build/bench/bench_library" "$@"
