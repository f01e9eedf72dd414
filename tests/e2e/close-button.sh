#!/usr/bin/env bash
# The close button: with "Start with the system" on (the default) it only hides the window,
# the menu-bar icon stays and the settings remember that the user has seen it ("welcomed");
# the icon, drawn at its size at the top right, opens a menu that opens the window again, "Check for updates" signed out only opens it, and
# Quit ends the manager. With the setting off, the close button quits.
source "$(dirname "$0")/lib/e2e.sh"

e2e_start_server
e2e_start_app
e2e_wait_window
[ "$(e2e_setting welcomed)" != true ] || e2e_fail "welcomed was already true"

e2e_close_window
e2e_wait_window_hidden
e2e_wait_log "Window hidden; the manager stays in the menu bar"
e2e_app_running || e2e_fail "closing the window ended the manager"
welcomed() { [ "$(e2e_setting welcomed)" = true ]; }
e2e_wait "welcomed in the settings file" welcomed
e2e_find_tray_icon >/dev/null || e2e_fail "the menu-bar icon went with the window"
e2e_check_tray_icon
e2e_shot hidden

e2e_click_tray_icon
e2e_shot menu
e2e_shot_tray tray-menu
e2e_check_menu_items "Open Vandrell Audio Manager" "Check for updates" "Quit Vandrell Audio Manager"
e2e_tray_menu_choose 1
e2e_wait_window
e2e_geometry
[ "$WIDTH" = 1240 ] || e2e_fail "the window came back ${WIDTH} wide"

# Minimised, the icon's Open brings it back.
xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
e2e_wait_window_hidden
e2e_click_tray_icon
e2e_tray_menu_choose 1
e2e_wait_window

# Signed out, "Check for updates" asks the server nothing and only shows the window.
e2e_close_window
e2e_wait_window_hidden
before=$(grep -c '"catalog' "$requests" 2>/dev/null || true)
e2e_click_tray_icon
e2e_tray_menu_choose 2
e2e_wait_window
[ "$(grep -c '"catalog' "$requests" 2>/dev/null || true)" = "$before" ] || e2e_fail "signed out, the check asked for the catalog"

e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit

# With "Start with the system" off the close button quits.
e2e_settings '{"launch_at_login": false, "welcomed": true}'
hidden_before=$(grep -c 'Window hidden' "$log")
e2e_start_app
e2e_wait_window
e2e_close_window
e2e_wait_app_exit
[ "$(grep -c 'Window hidden' "$log")" = "$hidden_before" ] || e2e_fail "the window was hidden instead of quitting"
e2e_pass
