#!/usr/bin/env bash
# A two-minute fuzz run of every target after the tests; any crash fails the test command.
#   $1: repository root, $2: the tests' build folder (the fuzz build sits beside it)
set -euo pipefail
VANDRELL_FUZZ_BUILD="${2}-fuzz" exec "$1/scripts/fuzz" 120
