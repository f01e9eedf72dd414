# Helpers for scenarios that click the sign-in, account and settings views; sourced after
# e2e.sh, once the window is up:
#
#   source "$(dirname "$0")/lib/views.sh"; views_layout [LANGUAGE]
#
# The controls' places come from the views themselves (build/bin/e2e-layout), so a scenario
# clicks what the user sees at the window's size and in the language on the screen.
# shellcheck shell=bash

# Reads the places of the controls for the window's current size, in LANGUAGE (default en).
views_layout()
{
    # The framework may still replace the native window just after it first shows.
    e2e_wait_window
    e2e_geometry
    views_places=$("$build/bin/e2e-layout" "$WIDTH" "$HEIGHT" "${1:-en}") ||
        e2e_fail "no layout for ${WIDTH}x$HEIGHT"
}

# The centre of a control, "X Y", from the last views_layout.
views_at()
{
    local place
    place=$(awk -v n="$1" '$1 == n { print $2, $3 }' <<<"$views_places")
    [ -n "$place" ] || e2e_fail "no control named $1"
    echo "$place"
}

# Clicks a control by its name in the layout.
views_click()
{
    local x y
    read -r x y <<<"$(views_at "$1")"
    e2e_click "$x" "$y"
}

# A checksum of what the window shows now.
views_sum() { import -window "${window:?no window}" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

views_differs() { [ "$(views_sum)" != "$1" ]; }

# Runs a command (a click, a key) and waits until the window shows something else. A busy
# desktop loses an input now and then, so one that changed nothing in 10 s is given again.
views_change()
{
    local before attempt
    before=$(views_sum)
    for attempt in 1 2 3; do
        "$@"
        e2e_within 100 views_differs "$before" && return 0
    done
    e2e_fail "timed out waiting for the window to change after: $*"
}

# True when the W x H area at X Y of the window holds a pixel within 12 % of COLOUR (#rrggbb).
views_has_colour()
{
    local x=$1 y=$2 w=$3 h=$4 colour=$5
    local share
    share=$(import -window "${window:?no window}" png:- 2>/dev/null |
        convert - -crop "${w}x$h+$x+$y" +repage -fuzz 12% -fill black +opaque "$colour" \
            -fill white -opaque "$colour" -format '%[fx:maxima.r]' info:- 2>/dev/null)
    [ "$share" = 1 ]
}

# Waits until the area around a control holds COLOUR: "the error box is red", "the button is lit".
views_wait_colour()
{
    local description=$1 name=$2 dx=$3 dy=$4 w=$5 h=$6 colour=$7 x y
    read -r x y <<<"$(views_at "$name")"
    e2e_wait "$description" views_has_colour $((x + dx)) $((y + dy)) "$w" "$h" "$colour"
}

# True when the middle of a control shows COLOUR: a primary button is copper while enabled.
views_lit()
{
    local x y
    read -r x y <<<"$(views_at "$1")"
    views_has_colour $((x - 5)) $((y - 5)) 10 10 "$2"
}

# The copper bar beside the active sidebar item: a page beside the sidebar is showing.
views_page_shown() { views_has_colour 14 128 8 $((48 * 3 + 24)) '#f28c38'; }
