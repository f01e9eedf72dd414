# The end-to-end harness: sourced by every scenario in tests/e2e/ (see README.md there).
#
#   source "$(dirname "$0")/lib/e2e.sh"     # first line of a scenario, called with BUILD_DIR
#
# Re-runs the scenario inside its own stand-in host with a desktop (tools/mac-host --xvfb:
# Xvfb, openbox, a tint2 tray), its own state in BUILD/e2e/state/NAME, its own display and network;
# then gives it helpers to start the reference server and the real application, wait for
# conditions, drive the window with xdotool and keep screenshots in BUILD/e2e/NAME*.png.
# shellcheck shell=bash

set -uo pipefail

e2e_name=$(basename "$0" .sh)
e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

if [ "${E2E_INSIDE:-}" != 1 ]; then
    e2e_build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
    # E2E_STATE and E2E_SHOTS put the host's state and the screenshots elsewhere (scripts/run).
    e2e_state=${E2E_STATE:-$e2e_build/e2e/state/$e2e_name}
    e2e_shots=${E2E_SHOTS:-$e2e_build/e2e}
    rm -rf "$e2e_state"
    mkdir -p "$e2e_state" "$e2e_shots"
    e2e_shots=$(cd "$e2e_shots" && pwd)
    rm -f "$e2e_shots/$e2e_name".png "$e2e_shots/$e2e_name"-*.png
    e2e_rw=(--rw "$e2e_build")
    [ -n "${E2E_SHOTS:-}" ] && e2e_rw+=(--rw "$e2e_shots")
    exec env E2E_INSIDE=1 E2E_BUILD="$e2e_build" E2E_SHOTS="$e2e_shots" "$e2e_root/tools/mac-host" --xvfb \
        --state "$e2e_state" "${e2e_rw[@]}" -- bash "$0" "$@"
fi

#===========================================================================================
# Inside the stand-in host from here on.

build=$E2E_BUILD
shots=${E2E_SHOTS:-$build/e2e}
mkdir -p "$shots"
app="$build/bin/vandrell-audio-manager"
log="$HOME/Library/Logs/Vandrell Audio/Manager/Logs/manager.log"
settings_file="$HOME/Library/Application Support/Vandrell Audio/Manager/settings.json"
window_file="$HOME/Library/Application Support/Vandrell Audio/Manager/window.json"
server_state="$MAC_HOST_STATE/server"
requests="$server_state/requests.jsonl"
mail_sink="$server_state/mail.jsonl"
app_pid=
window=
e2e_server_started=

# The shortest and the longest wait for a condition, in tenths of a second.
E2E_TIMEOUT=${E2E_TIMEOUT:-300}

e2e_cleanup()
{
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill -9 "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    [ -n "$e2e_server_started" ] && "$e2e_root/scripts/server" stop --state "$server_state" >/dev/null 2>&1
    return 0
}
trap e2e_cleanup EXIT

#-------------------------------------------------------------------------------------------
# Results

# Keeps a screenshot of the whole desktop as BUILD/e2e/NAME.png, or NAME-SUFFIX.png.
e2e_shot()
{
    local file="$shots/$e2e_name${1:+-$1}.png"
    import -window root "$file" 2>/dev/null && echo "e2e: screenshot $file"
}

# Keeps the screen's top-right corner, where the menu-bar icon and its menu are, as
# BUILD/e2e/NAME-SUFFIX.png.
e2e_shot_tray()
{
    local file="$shots/$e2e_name-$1.png" width
    width=$(xdotool getdisplaygeometry | cut -d' ' -f1)
    import -window root -crop "520x120+$((width - 520))+0" +repage "$file" 2>/dev/null && echo "e2e: screenshot $file"
}

# Ends the scenario as failed: says why, keeps a screenshot and shows the log's end.
e2e_fail()
{
    echo "FAIL ($e2e_name): $*"
    e2e_shot failure
    if [ -f "$log" ]; then
        echo "--- the manager's log:"
        tail -n 40 "$log"
    fi
    exit 1
}

# Ends the scenario as passed.
e2e_pass()
{
    echo "e2e $e2e_name: ok"
    exit 0
}

#-------------------------------------------------------------------------------------------
# Waiting: every wait polls a condition; nothing sleeps for a fixed time to let things happen.

# e2e_wait DESCRIPTION COMMAND [ARG]...: runs COMMAND until it succeeds, or fails the scenario.
e2e_wait()
{
    local description=$1
    shift
    e2e_within "$E2E_TIMEOUT" "$@" || e2e_fail "timed out waiting for $description"
}

# e2e_wait_gone DESCRIPTION COMMAND [ARG]...: the same, until COMMAND fails.
e2e_wait_gone()
{
    local description=$1
    shift
    e2e_within "$E2E_TIMEOUT" e2e_not "$@" || e2e_fail "timed out waiting until no longer: $description"
}

e2e_not() { ! "$@"; }

e2e_log_has() { grep -qF -- "$1" "$log" 2>/dev/null; }

# Waits for a line of the manager's log that holds TEXT.
e2e_wait_log() { e2e_wait "the log line '$1'" e2e_log_has "$1"; }

e2e_request_has() { grep -qE -- "$1" "$requests" 2>/dev/null; }

# Waits for a request recorded by the server that matches the extended regular expression.
e2e_wait_request() { e2e_wait "a request matching '$1'" e2e_request_has "$1"; }

# Waits for a file to exist.
e2e_wait_file() { e2e_wait "the file $1" test -e "$1"; }

# A value of the settings file, as JSON text ("true", "\"pl\"", ...), or nothing.
e2e_setting()
{
    python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get(sys.argv[2]); print(json.dumps(v) if v is not None else "")' \
        "$settings_file" "$1" 2>/dev/null
}

# Writes settings before the manager starts: e2e_settings '{"launch_at_login": true}'.
e2e_settings()
{
    mkdir -p "$(dirname "$settings_file")"
    printf '%s\n' "$1" > "$settings_file"
}

#-------------------------------------------------------------------------------------------
# The reference server and the application

# Starts the reference server (with the demo catalog) for this scenario only.
e2e_start_server()
{
    "$e2e_root/scripts/server" start --state "$server_state" --build "$build" "$@" >/dev/null ||
        e2e_fail "the reference server did not start"
    e2e_server_started=1
}

# Signs EMAIL in through the Hub, with the code from the server's mail sink; the session is
# kept in the credential store, so a manager started afterwards is signed in. Before the
# first start of the manager, or with it quit.
e2e_sign_in()
{
    "$build/bin/e2e-sign-in" "$mail_sink" "$1" || e2e_fail "signing in $1 failed"
}

# True while the credential store holds the manager's session. The scenarios run with
# pipefail, so no "| grep -q" here: a reader that stops at the first line can leave the
# client writing into a closed pipe, and the pipeline fails with the item there.
e2e_session_stored() { [ -n "$(secret-tool search service audio.vandrell.manager 2>/dev/null)" ]; }

# The last code the server mailed to EMAIL, or nothing.
e2e_mailed_code()
{
    python3 -c 'import json, sys
code = ""
for line in open(sys.argv[1]):
    mail = json.loads(line)
    if mail["to"] == sys.argv[2]:
        code = mail["code"]
print(code)' "$mail_sink" "$1" 2>/dev/null
}

# Starts the manager with ARGS in the background; $app_pid is its process.
e2e_start_app()
{
    "$app" "$@" > "$MAC_HOST_STATE/app.out" 2>&1 &
    app_pid=$!
    e2e_wait "the manager's log" test -s "$log"
}

# The usual start of a signed-in scenario: the server, EMAIL signed in, the manager started,
# its window mapped and its first catalog asked for.
e2e_start_signed_in()
{
    e2e_start_server
    e2e_sign_in "$1"
    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'
}

e2e_app_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }

# Ends the manager and removes its downloads, so that the next round starts from nothing.
e2e_stop_app_and_downloads()
{
    kill "$app_pid"
    e2e_wait_gone "the manager to end" e2e_app_running
    app_pid=
    rm -rf "$HOME/Library/Caches/Vandrell Audio/Manager/Downloads"
}

# Starts the server again and waits for the manager to say it is online, by itself and
# within seconds.
e2e_server_back()
{
    local lines back seconds
    lines=$(grep -c "Connection: online" "$log" || true)
    e2e_start_server
    back=$(date +%s)
    E2E_TIMEOUT=150 e2e_wait "the manager back online" bash -c "[ \$(grep -c 'Connection: online' '$log') -gt $lines ]"
    seconds=$(($(date +%s) - back))
    [ "$seconds" -le 12 ] || e2e_fail "online again only after $seconds s"
}

# Waits until the manager has ended, and checks it ended with status 0.
e2e_wait_app_exit()
{
    e2e_wait_gone "the manager to end" e2e_app_running
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" = 0 ] || e2e_fail "the manager ended with status $status"
}

# The main window's id, if it is mapped.
e2e_find_window() { xdotool search --onlyvisible --name '^Vandrell Audio Manager$' 2>/dev/null | head -n 1; }

# The same window at the same place found three times in a row: the framework may replace
# the native window, and the window manager move it, while the window is being set up.
e2e_window_state()
{
    local w
    w=$(e2e_find_window)
    [ -n "$w" ] && printf '%s %s' "$w" "$(xwininfo -id "$w" 2>/dev/null | grep -E 'Absolute|Width|Height' | tr -s ' \n' ' ')"
}

e2e_settled_window()
{
    local first
    first=$(e2e_window_state) || return 1
    sleep 0.15
    [ "$(e2e_window_state)" = "$first" ] || return 1
    sleep 0.15
    [ "$(e2e_window_state)" = "$first" ]
}

# Waits for the main window to be mapped and keeps its id in $window.
e2e_wait_window()
{
    e2e_wait "the main window" e2e_settled_window
    window=$(e2e_find_window)
}

e2e_window_shown() { [ -n "$(e2e_find_window)" ]; }

# Waits until no main window is mapped.
e2e_wait_window_hidden() { e2e_wait_gone "the main window to hide" e2e_window_shown; }

# Prints "X Y WIDTH HEIGHT" of window ID: its top-left on the screen and its size.
e2e_window_box()
{
    xwininfo -id "$1" 2>/dev/null |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
             /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (w == "") exit 1; print x, y, w, h }'
}

# Sets X, Y (the client area's top-left on the screen), WIDTH and HEIGHT of the main window.
e2e_geometry()
{
    read -r X Y WIDTH HEIGHT < <(e2e_window_box "${window:?no window}") || e2e_fail "the window is gone"
}

# Clicks the close button of the window manager's title bar (the rightmost button).
e2e_close_window()
{
    e2e_geometry
    local left right top bottom
    read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    xdotool mousemove --sync $((X + WIDTH + right - 11)) $((Y - top / 2 - 1)) click 1 ||
        e2e_fail "cannot click the close button"
}

# The colour at X Y of the main window's content, as six hexadecimal digits (rrggbb).
e2e_pixel()
{
    e2e_geometry
    import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1 | tr 'A-F' 'a-f'
}

# True when the colour at X Y has a red channel at least MIN and green and blue below MAX.
e2e_pixel_reddish()
{
    local c
    c=$(e2e_pixel "$1" "$2")
    [ -n "$c" ] && [ $((16#${c:0:2})) -ge "$3" ] && [ $((16#${c:2:2})) -lt "$4" ] && [ $((16#${c:4:2})) -lt "$4" ]
}

# Sets SCREEN_WIDTH and SCREEN_HEIGHT.
e2e_screen()
{
    read -r SCREEN_WIDTH SCREEN_HEIGHT < <(xdotool getdisplaygeometry)
}

# Clicks at X Y in the main window's content (logical pixels from its top-left corner).
e2e_click()
{
    xdotool mousemove --window "${window:?no window}" --sync "$1" "$2" click 1 ||
        e2e_fail "cannot click at $1 $2"
}

# Moves the mouse to X Y in the main window's content.
e2e_hover() { xdotool mousemove --window "${window:?no window}" --sync "$1" "$2"; }

# Types text into the focused control.
e2e_type() { xdotool type --delay 20 -- "$1"; }

# Presses keys (xdotool names: Escape, Return, Tab, ctrl+a, ...).
e2e_key() { xdotool key --delay 40 "$@"; }

# Resizes the main window's content to WIDTH HEIGHT through the window manager.
e2e_resize() { xdotool windowsize --sync "${window:?no window}" "$1" "$2" 2>/dev/null || xdotool windowsize "$window" "$1" "$2"; }

# Makes the window 1600 wide, so that the library shows three cards or more in its first
# row, and sets card_w and card_h from the library's grid (LibraryView::gridFor: the
# viewport is the content less the 248-pixel sidebar, its grid 10 narrower; cards start 32
# in, 6 apart, 168 down).
e2e_library_wide()
{
    e2e_resize 1600 820
    e2e_wait "the new size" bash -c "xwininfo -id $window | grep -q 'Width: 1600'"
    local grid=$((1600 - 248 - 10)) columns
    columns=$(((grid - 58) / 322))
    [ "$columns" -ge 3 ] || e2e_fail "only $columns columns"
    card_w=$(((grid - 6 * columns - 58) / columns))
    card_h=$(((card_w - 16) * 54 / 100 + 202))
}

# Clicks the primary button of card N (0 = first) of the first row, after e2e_library_wide.
e2e_card_primary() { e2e_click $((248 + 32 + (card_w + 6) * $1 + 26 + 50)) $((168 + card_h - 42)); }

#-------------------------------------------------------------------------------------------
# The menu-bar icon: a window the tray took in at the top right of the screen, drawn at 24 x 24.

e2e_find_tray_icon()
{
    local w
    for w in $(xdotool search --class 'Vandrell Audio Manager' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "" ] || continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$w"; return 0; }
    done
    return 1
}

# Polls a condition for up to N tenths of a second; answers whether it came.
e2e_within()
{
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Sets ICON_X, ICON_Y (top-left on the screen), ICON_WIDTH and ICON_HEIGHT of the menu-bar icon.
e2e_tray_icon_geometry()
{
    read -r ICON_X ICON_Y ICON_WIDTH ICON_HEIGHT < <(e2e_window_box "$(e2e_find_tray_icon)") || e2e_fail "no menu-bar icon"
}

# Fails unless the menu-bar icon is drawn at a status item's size at the top right of the
# screen: 22 to 24 pixels square, within the top-right corner, and most of it painted (its
# picture is a filled rounded square with the level-meter bars in orange).
e2e_check_tray_icon()
{
    e2e_wait "the menu-bar icon" e2e_find_tray_icon
    e2e_tray_icon_geometry
    e2e_screen
    [ "$ICON_WIDTH" -ge 22 ] && [ "$ICON_WIDTH" -le 24 ] && [ "$ICON_HEIGHT" -ge 22 ] && [ "$ICON_HEIGHT" -le 24 ] ||
        e2e_fail "the menu-bar icon is ${ICON_WIDTH} x ${ICON_HEIGHT}"
    [ $((ICON_X + ICON_WIDTH)) -ge $((SCREEN_WIDTH - 40)) ] && [ "$ICON_Y" -le 8 ] ||
        e2e_fail "the menu-bar icon is at $ICON_X, $ICON_Y, not at the top right"
    # Pixels that stand out from the tray's grey, and the orange ones (lines "X,Y: (R,G,B) ...").
    local counts painted orange
    counts=$(import -window root -crop "${ICON_WIDTH}x${ICON_HEIGHT}+$ICON_X+$ICON_Y" -depth 8 txt:- 2>/dev/null |
        awk -F'[(,)]' 'NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0
                                 if ((r - 29) ^ 2 + (g - 34) ^ 2 + (b - 41) ^ 2 > 64) painted++
                                 if (r > 150 && r > b + 80) orange++ }
                       END { print painted + 0, orange + 0 }')
    read -r painted orange <<<"$counts"
    [ "$painted" -ge $((ICON_WIDTH * ICON_HEIGHT / 2)) ] && [ "$orange" -ge 30 ] ||
        e2e_fail "the menu-bar icon shows $painted painted and $orange orange pixels of $((ICON_WIDTH * ICON_HEIGHT))"
}

# Clicks the menu-bar icon at its left edge, so that its menu, which opens to the left at the
# screen's edge, leaves the icon in sight, and waits for the menu. A click that reaches a busy
# desktop before the icon is ready is lost, so it clicks again while no menu has come.
e2e_click_tray_icon()
{
    e2e_wait "the menu-bar icon" e2e_find_tray_icon
    local icon attempt
    icon=$(e2e_find_tray_icon)
    for attempt in 1 2 3 4 5; do
        xdotool mousemove --window "$icon" --sync 0 12 click 1 || e2e_fail "cannot click the menu-bar icon"
        e2e_within 50 e2e_menu_open && return 0
    done
    e2e_fail "the menu-bar icon's menu did not open"
}

# Picks item N (1 = first) of the open menu with the keyboard. A menu that has not taken
# the keys yet is closed and opened again before the next try, so no key counts twice.
e2e_tray_menu_choose()
{
    local n=$1 keys=() i attempt
    for ((i = 0; i < n; i++)); do keys+=(Down); done
    e2e_wait "the icon's menu" e2e_menu_open
    for attempt in 1 2 3; do
        xdotool key --delay 80 "${keys[@]}" Return
        e2e_within 30 e2e_menu_closed && return 0
        xdotool key Escape
        e2e_within 30 e2e_menu_closed || e2e_fail "the menu stays open"
        e2e_click_tray_icon
    done
    e2e_fail "the menu did not take item $n"
}

e2e_menu_closed() { ! e2e_menu_open; }

# The lines of the open pop-up menu, read off the screen (enlarged and inverted to dark on
# light for tesseract, which reads English and Polish).
e2e_menu_text()
{
    local menu
    menu=$(xdotool search --onlyvisible --name '^menu$' 2>/dev/null | head -n 1)
    [ -n "$menu" ] || return 1
    import -window "$menu" -colorspace gray -negate -resize 300% png:- 2>/dev/null |
        tesseract - - -l pol+eng --psm 6 2>/dev/null | sed '/^[[:space:]]*$/d'
}

# Fails unless the open menu shows each of the ITEMs as a line of its own, in this order.
e2e_check_menu_items()
{
    command -v tesseract >/dev/null || e2e_fail "tesseract not found (scripts/setup installs it)"
    local text expected
    text=$(e2e_menu_text)
    expected=$(printf '%s\n' "$@")
    [ "$(grep -xF -f <(printf '%s\n' "$@") <<<"$text")" = "$expected" ] ||
        e2e_fail "the menu shows:"$'\n'"$text"$'\n'"instead of:"$'\n'"$expected"
}

# True while a pop-up menu of the manager is on the screen.
e2e_menu_open() { [ -n "$(xdotool search --onlyvisible --name '^menu$' 2>/dev/null)" ]; }
