#!/usr/bin/env bash
# Attacks on the privileged job as an attacker makes them: the manager and the attacking
# processes as the normal user of a stand-in host of their own, only the root script as root.
# Runs the integration tests made for it (RootTrust.*, which skip anywhere else) and shows
# how often each race got in.
set -euo pipefail

build=${1:?usage: root-trust.sh BUILD_FOLDER}
source_dir=${VANDRELL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
tests=$build/tests/integration_tests
[ -x "$tests" ] || { echo "FAIL: $tests is missing"; exit 1; }

status=0
out=$("$source_dir/tools/mac-host" --user -- "$tests" --gtest_filter='RootTrust.*' 2>&1) || status=$?
echo "$out"
[ "$status" = 0 ] || { echo "FAIL: the attacks succeeded or could not run"; exit 1; }
case $out in
    *"[  SKIPPED ]"*) echo "FAIL: a test did not run as the normal user"; exit 1 ;;
    *"[  PASSED  ]"*) ;;
    *) echo "FAIL: the tests did not run"; exit 1 ;;
esac
echo "root trust: ok"
