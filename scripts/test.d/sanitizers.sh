#!/usr/bin/env bash
# The unit, view and toolkit tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the framework too) in BUILD-asan; any report fails the step.
# The integration tests run under ThreadSanitizer with scripts/tsan.
#   $1: repository root, $2: the tests' build folder
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: sanitizers.sh REPO_ROOT BUILD_DIR" >&2; exit 2; }
# shellcheck source=scripts/lib.sh
VANDRELL_BUILD=$2 source "$1/scripts/lib.sh"

build_sanitized asan unit_tests view_tests toolkit_tests
run_sanitized asan '^(unit|views|toolkit)$' -j "$(nproc)" > "$build-asan/ctest.log" 2>&1 || {
    grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error|Failed|tests passed' "$build-asan/ctest.log" >&2 || true
    sed -n '/^The following tests FAILED:/,/^[^[:space:]]/ s/^[[:space:]]\{1,\}[0-9]\{1,\} - /sanitizers: failed: /p' "$build-asan/ctest.log" >&2
    echo "sanitizers: a report or a failure; the whole log is $build-asan/ctest.log" >&2
    exit 1
}
echo "sanitizers: $(grep -E '^[0-9]+% tests passed' "$build-asan/ctest.log") under AddressSanitizer and UndefinedBehaviorSanitizer"
