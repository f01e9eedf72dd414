#!/usr/bin/env bash
# The first start: the window opens at 1240 x 820 in the middle of the screen, with a title
# bar, showing the sign-in screen; it cannot be made smaller than 1000 x 680; and it comes
# back where the user left it after a restart.
source "$(dirname "$0")/lib/e2e.sh"

e2e_start_server
e2e_start_app
e2e_wait_window
e2e_wait_log "Menu-bar icon created"
e2e_geometry
e2e_screen
e2e_shot
[ "$WIDTH" = 1240 ] && [ "$HEIGHT" = 820 ] || e2e_fail "the first window is ${WIDTH}x$HEIGHT, not 1240x820"
# Centred on the screen, give or take the title bar and the tray at the top.
centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
[ $((centre_x - SCREEN_WIDTH / 2)) -ge -4 ] && [ $((centre_x - SCREEN_WIDTH / 2)) -le 4 ] ||
    e2e_fail "the window's centre x is $centre_x on a $SCREEN_WIDTH-wide screen"
[ $((centre_y - SCREEN_HEIGHT / 2)) -ge -10 ] && [ $((centre_y - SCREEN_HEIGHT / 2)) -le 50 ] ||
    e2e_fail "the window's centre y is $centre_y on a $SCREEN_HEIGHT-high screen"
grep -q 'Window created' "$log" && grep -A1 'Window created' "$log" | grep -q 'Menu-bar icon created' ||
    e2e_fail "the window and the icon were not created in that order"

# Too small a size stops at the limits: the content is never smaller than 1000 x 680, the
# window manager's frame around it.
e2e_resize 700 400
e2e_wait "the window to shrink" bash -c "xwininfo -id $window | grep -q 'Width: [0-9]\{3,4\}$' && ! xwininfo -id $window | grep -q 'Width: 1240'"
e2e_geometry
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
[ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 680 ] ||
    e2e_fail "the smallest window is ${WIDTH}x$HEIGHT inside a frame of $left,$right,$top,$bottom"
e2e_shot minimum

# Moved and resized, then quit from the menu-bar icon, it comes back there.
xdotool windowmove --sync "$window" 200 150 2>/dev/null || xdotool windowmove "$window" 200 150
e2e_resize 1100 760
e2e_wait "the new size" bash -c "xwininfo -id $window | grep -q 'Width: 1100'"
e2e_geometry
moved_x=$X moved_y=$Y
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit
e2e_wait_log "Stopped"
order=$(grep -E 'Menu-bar icon released|Window released|Stopped' "$log" | tr -d '\r' | tr '\n' '|')
[ "$order" = "Menu-bar icon released|Window released|Stopped|" ] || e2e_fail "shutdown order: $order"
e2e_wait_file "$window_file"

e2e_start_app
e2e_wait_window
e2e_geometry
[ "$WIDTH" = 1100 ] && [ "$HEIGHT" = 760 ] || e2e_fail "the window came back at ${WIDTH}x$HEIGHT"
dx=$((X - moved_x)) dy=$((Y - moved_y))
[ "$dx" = 0 ] && [ "$dy" = 0 ] ||
    e2e_fail "the window came back at $X,$Y, not $moved_x,$moved_y"
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit

# A place on a screen that is no longer there falls back to the centred default.
printf '{"x": 5000, "y": 3000, "width": 1100, "height": 760}' > "$window_file"
e2e_start_app
e2e_wait_window
e2e_geometry
[ "$WIDTH" = 1240 ] && [ "$HEIGHT" = 820 ] || e2e_fail "an off-screen place opened at ${WIDTH}x$HEIGHT"
[ $((X + WIDTH / 2 - SCREEN_WIDTH / 2)) -le 4 ] || e2e_fail "an off-screen place was not centred ($X)"
e2e_pass
