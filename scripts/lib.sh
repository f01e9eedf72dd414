# Shared by the commands in this folder: set-up when something changed, and the build.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VANDRELL_BUILD:-$root/build}

ensure_setup()
{
    local now
    now=$(sha256sum "$root/scripts/setup" "$root"/scripts/setup.d/*.sh 2>/dev/null || true)
    if [ ! -f "$root/.cache/setup.stamp" ] || [ "$now" != "$(cat "$root/.cache/setup.stamp")" ]; then
        "$root/scripts/setup"
    fi
}

build_all()
{
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)"
}

# The tests' build once more with sanitizers, the framework included, in BUILD-asan
# (AddressSanitizer and UndefinedBehaviorSanitizer) or BUILD-tsan (ThreadSanitizer):
#   build_sanitized asan|tsan [TARGET...]      (no target: everything but the benchmarks)
build_sanitized()
{
    local kind=$1
    shift
    local sanitizers=address,undefined
    [ "$kind" = tsan ] && sanitizers=thread
    cmake -S "$root" -B "$build-$kind" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVANDRELL_SANITIZE="$sanitizers" -DVANDRELL_BENCH=OFF >/dev/null
    if [ $# -eq 0 ]; then
        cmake --build "$build-$kind" -j "$(nproc)"
    else
        cmake --build "$build-$kind" -j "$(nproc)" --target "$@"
    fi
}

# Every report ends the process that made it, so the test fails with the report in its output;
# scripts/sanitizers/ holds what is suppressed, each with the reason.
sanitizer_options()
{
    local s="$root/scripts/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:suppressions=$s/asan.supp"
    export LSAN_OPTIONS="suppressions=$s/lsan.supp"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$s/ubsan.supp"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$s/tsan.supp"
}

# ctest over the labelled tests of a sanitized build, in a fresh stand-in host.
#   run_sanitized asan|tsan LABEL_REGEX [CTEST_ARGUMENT...]
run_sanitized()
{
    local kind=$1 labels=$2
    shift 2
    local state="$build-$kind/host-state"
    rm -rf "$state"
    mkdir -p "$state"
    sanitizer_options
    "$root/tools/mac-host" --state "$state" -- \
        ctest --test-dir "$build-$kind" -L "$labels" --output-on-failure --timeout 900 "$@"
}
