#!/usr/bin/env bash
# A failed install shows its whole message in the product drawer beside "Copy details";
# the settings page's help card shows the log and saves a support report through the save
# dialog, and the report names the failure but holds no token, code or whole address.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"
E2E_TIMEOUT=600

email=report.user@example.test
item_y() { echo $((118 + 48 * $1 + 22)); }
faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }

e2e_start_server
faults '{"download": "wrong-digest"}'
panel_start "$email" en
panel_open_link "vandrell://open/aurora"
panel_wait_open

# Install: the server's digest does not match what arrives, so the install fails.
e2e_click $((DRAWER_X + 34 + 60)) $((436 + 22))
e2e_wait_log "! The downloaded file is damaged"
sleep 0.5
e2e_shot failed
# The failure hid the Cancel button that had the focus; Escape still closes the drawer.
e2e_key Escape
panel_wait_closed

# The settings page, scrolled to its end, where the help card is.
for attempt in 1 2 3; do
    e2e_click 124 "$(item_y 3)"
    e2e_within 100 e2e_pixel_reddish 17 "$(item_y 3)" 200 160 && break
    [ "$attempt" -lt 3 ] || e2e_fail "the settings page did not show"
done
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove --window "$window" 700 400 click 5; done
sleep 0.5
e2e_shot help

# The settings content is 1192 high: scrolled to its end, the help card's buttons (78 below
# the card's top at 1016, 36 high) sit at 1094 - (1192 - HEIGHT) + 18; "Show the log" starts
# at 248 + 96, the report button about 125 right of it.
e2e_geometry
buttons_y=$((1094 - (1192 - HEIGHT) + 18))
e2e_click 370 "$buttons_y"
e2e_wait "the log's folder to be shown" grep -qF "Library/Logs/Vandrell Audio/Manager/Logs" "$MAC_HOST_CONTROL/opened"

mkdir -p "$HOME/Desktop"
e2e_click 500 "$buttons_y"
e2e_wait "the save dialog" bash -c "xdotool search --onlyvisible --name 'Save a support report' | grep -q ."
sleep 0.5
e2e_shot dialog
# The dialog offers a dated name on the desktop; Return saves it there.
e2e_key Return
found_report() { report=$(find "$HOME/Desktop" -name 'Vandrell Audio Manager report *.txt' | head -n 1); [ -n "$report" ]; }
e2e_wait "the saved report" found_report
e2e_wait_log "The support report is saved as $report."
sleep 0.3
e2e_shot saved

head -n 30 "$report" > "$shots/support-report-head.txt"
grep -q "^Version: " "$report" || e2e_fail "the report names no version"
grep -q "aurora (Aurora): not installed, offered 2.1.0; task: install, failed" "$report" || e2e_fail "the report does not name the failed task"
grep -q "The downloaded file is damaged" "$report" || e2e_fail "the report leaves the failure out"
! grep -qF "$email" "$report" || e2e_fail "the report holds the whole e-mail address"
code=$(e2e_mailed_code "$email")
! grep -qF "$code" "$report" || e2e_fail "the report holds the sign-in code"
! grep -qE 'vas_[A-Za-z0-9_-]{8}' "$report" || e2e_fail "the report holds a session token"
e2e_pass
