#!/usr/bin/env bash
# A notice appears as a toast in the window's bottom-right corner and a click dismisses it:
# here the server no longer accepts the session when the icon's "Check for updates" asks,
# so the manager says that the session has ended and shows the sign-in screen.
source "$(dirname "$0")/lib/e2e.sh"

e2e_start_signed_in anna@example.test
e2e_geometry

# The toast's accent bar: 4 pixels wide, 8 from the toast's left edge; the toast is 390
# wide, 24 from the right and bottom edges, at least 44 high.
bar_x=$((WIDTH - 24 - 390 + 9)) bar_y=$((HEIGHT - 24 - 22))
e2e_pixel_reddish "$bar_x" "$bar_y" 180 140 && e2e_fail "a red toast before any notice"

printf '{"faults": {"catalog": "error:invalid_session"}}' > "$server_state/control.json"
e2e_click_tray_icon
e2e_tray_menu_choose 2
e2e_wait_log "Your session has ended"
e2e_wait "the toast" e2e_pixel_reddish "$bar_x" "$bar_y" 180 140
e2e_shot

# A click on the toast dismisses it, long before the notice would expire.
e2e_click $((WIDTH - 24 - 200)) "$bar_y"
e2e_wait_gone "the toast" e2e_pixel_reddish "$bar_x" "$bar_y" 180 140
e2e_shot dismissed
e2e_pass
