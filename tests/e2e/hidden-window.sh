#!/usr/bin/env bash
# A window in the menu bar has no native window: started in the background, or closed to the
# icon, the manager keeps only the icon's; opened again, the window comes back at the place
# and size it had, with its page and the search typed into it.
source "$(dirname "$0")/lib/e2e.sh"

# Any native main window, mapped or not.
native_window() { [ -n "$(xdotool search --name '^Vandrell Audio Manager$' 2>/dev/null)" ]; }
# The grid's first cards as the screen shows them, and whether two such crops are alike
# (under 1 % of the pixels differ by more than a shade).
grid_crop() { import -window root png:- 2>/dev/null | convert - -crop "600x300+$((X + 280))+$((Y + 170))" +repage "$1"; }
same() { local n; n=$(compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1); [ "${n%.*}" -lt 1800 ] 2>/dev/null; }
settled_grid() { grid_crop "$1.a"; for _ in $(seq 50); do grid_crop "$1"; same "$1.a" "$1" && return 0; cp "$1" "$1.a"; done; return 1; }
dir=$MAC_HOST_STATE

e2e_start_server
e2e_sign_in anna@example.test
e2e_start_app --background
e2e_wait_log "Started in the background"
e2e_wait "the menu-bar icon" e2e_find_tray_icon
native_window && e2e_fail "a background start made a native main window"

e2e_click_tray_icon
e2e_tray_menu_choose 1
e2e_wait_window
e2e_wait_log "Library page painted"
# Only Loom is left in the grid.
e2e_click 1020 56
e2e_type "loom"
e2e_hover 120 600
xdotool windowmove --sync "$window" 160 120 2>/dev/null || xdotool windowmove "$window" 160 120
e2e_resize 1100 740
e2e_wait "the new size" bash -c "xwininfo -id $window | grep -q 'Width: 1100'"
e2e_wait "the window to settle" e2e_settled_window
e2e_geometry
before="$X $Y $WIDTH $HEIGHT"
settled_grid "$dir/grid-before.png" || e2e_fail "the grid never settled"
e2e_shot before

e2e_close_window
e2e_wait_window_hidden
e2e_wait_gone "the hidden window's native window" native_window

e2e_click_tray_icon
e2e_tray_menu_choose 1
e2e_wait_window
e2e_geometry
[ "$X $Y $WIDTH $HEIGHT" = "$before" ] || e2e_fail "the window came back at $X $Y $WIDTH $HEIGHT, not $before"
e2e_hover 120 600
settled_grid "$dir/grid-after.png" || e2e_fail "the grid never settled"
same "$dir/grid-before.png" "$dir/grid-after.png" || e2e_fail "the grid came back other than it was: the search was lost"
e2e_shot after

e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit
e2e_pass
