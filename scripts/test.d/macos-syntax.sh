#!/usr/bin/env bash
# Checks the macOS host layer (platform/host/*Mac.cpp) with clang -fsyntax-only, with this
# build's own flags, against tests/macos/sdk: a minimal header that declares exactly the Apple
# functions and constants those files use. This machine has no macOS SDK, so this shows that
# the files are well-formed C++ and call Apple's interfaces as Apple declares them; it is no
# build on a Mac (docs/macos.md).
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: macos-syntax.sh REPO_ROOT BUILD_DIR" >&2; exit 2; }
root=$1
build=$2
commands="$build/compile_commands.json"
[ -f "$commands" ] || { echo "macos-syntax: $commands is missing (configure the build first)" >&2; exit 1; }
command -v clang++ > /dev/null || { echo "macos-syntax: clang++ is missing" >&2; exit 1; }

# The flags of a model source of the stand-in host: the same defines and include folders.
mapfile -t flags < <(python3 - "$commands" "$root/platform/host/MachineIdentity.cpp" << 'PY'
import json, shlex, sys
entries = json.load(open(sys.argv[1]))
entry = next(e for e in entries if e["file"] == sys.argv[2])
args = entry.get("arguments") or shlex.split(entry["command"])
keep, skip = [], False
for a in args[1:]:
    if skip:
        skip = False
        continue
    if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
        skip = a != "-c"
        continue
    if a == sys.argv[2] or a.startswith(("-MD", "-MMD", "-fdiagnostics-color", "-ffile-prefix-map")):
        continue
    keep.append(a)
print("\n".join(keep))
PY
)

status=0
checked=0
for source in "$root"/platform/host/*Mac.cpp; do
    checked=$((checked + 1))
    if ! (cd "$build" && clang++ -fsyntax-only -Wall -Wextra -Werror -Wno-unused-parameter \
            -isystem "$root/tests/macos/sdk" "${flags[@]}" "$source"); then
        echo "macos-syntax: $(basename "$source") does not pass" >&2
        status=1
    fi
done
echo "macos-syntax: $checked macOS sources checked against tests/macos/sdk"
exit $status
