#!/usr/bin/env bash
# Renders the toolkit gallery (palette, icons, every control in its states, keyboard focus,
# controls on cards, the Polish texts, the restyled stock widgets) at scale 1 and 2 into
# BUILD/gallery/*.png for review, twice, and fails when the two runs differ: a sheet must be
# comparable with the one last reviewed. The focused states need a window, so without a
# display this starts a private Xvfb for the run.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: gallery.sh REPO_ROOT BUILD_DIR" >&2; exit 2; }
build=$2
gallery="$build/bin/toolkit-gallery"
out="$build/gallery"

if [ ! -x "$gallery" ]; then
    cmake --build "$build" --target toolkit_gallery >/dev/null
fi

rm -rf "$out"
mkdir -p "$out"

xvfb_pid=
work=$(mktemp -d)
cleanup()
{
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    # -noreset keeps the atoms below alive between clients; -displayfd picks a free display.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$work/display" ]; then
        echo "gallery: Xvfb did not start" >&2
        exit 1
    fi
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY

    # JUCE 7 names these window-manager atoms without creating them, and a bare X server
    # without a window manager does not know them yet: create them, as a window manager would.
    for atom in WM_PROTOCOLS WM_STATE WM_CHANGE_STATE WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING; do
        xprop -root -f VANDRELL_ATOM 32a -set VANDRELL_ATOM "$atom"
    done
    xprop -root -remove VANDRELL_ATOM
fi

"$gallery" "$out"
"$gallery" "$work/again" > /dev/null
if ! diff -r "$out" "$work/again" > /dev/null; then
    echo "gallery: a second run drew different images:" >&2
    diff -rq "$out" "$work/again" >&2 || true
    exit 1
fi
echo "gallery: $(find "$out" -name '*.png' | wc -l) images in $out, the same on a second run"
