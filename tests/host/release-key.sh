#!/usr/bin/env bash
# The build refuses a release key of small order (a placeholder such as 64 zeros would accept
# forged signatures for every release) and takes a real one.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
script=$(mktemp --suffix=.cmake)
trap 'rm -f "$script"' EXIT
cat >"$script" <<CMAKE
cmake_minimum_required (VERSION 3.22)
include ("$source_dir/cmake/VandrellReleaseKey.cmake")
vandrell_check_release_key ("\${KEY}")
CMAKE

ff=ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff
for key in 0000000000000000000000000000000000000000000000000000000000000000 \
           0000000000000000000000000000000000000000000000000000000000000080 \
           0100000000000000000000000000000000000000000000000000000000000000 \
           "ec${ff}7f" "ec${ff}ff" "ed${ff}7f" "EE${ff}7F" \
           c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa \
           26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85 \
           1234; do
    if cmake -DKEY="$key" -P "$script" >/dev/null 2>&1; then
        echo "FAIL: the release key $key was accepted"
        exit 1
    fi
done

cmake -DKEY=089a8f7896116f5ca5e4370105142c7296e7be51492bfc9617709b224ecb351f -P "$script" \
    || { echo "FAIL: the development release key was refused"; exit 1; }
echo "release key: ok"
