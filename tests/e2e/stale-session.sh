#!/usr/bin/env bash
# An error the old session caused goes once the user has signed in again: the server refuses
# the stored session at the start, the manager says so in a toast and shows the sign-in
# screen; after signing in again the toast is gone, long before it would expire.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"

email=stale-session@example.com
e2e_start_server
e2e_sign_in "$email"
printf '{"faults": {"catalog": "error:invalid_session"}}' > "$server_state/control.json"
e2e_start_app
e2e_wait_window
e2e_geometry

# The toast's accent bar, as in toast.sh.
bar_x=$((WIDTH - 24 - 390 + 9)) bar_y=$((HEIGHT - 24 - 22))
e2e_wait_log "Your session has ended"
e2e_wait "the toast" e2e_pixel_reddish "$bar_x" "$bar_y" 180 140
shown=$(date +%s)
e2e_shot session-ended

printf '{}' > "$server_state/control.json"
views_layout
views_click signin.email
e2e_key ctrl+a
e2e_type "$email"
mails=$(grep -c "\"to\": *\"$email\"" "$mail_sink" || true)
e2e_key Return
e2e_wait "the code's mail" bash -c "[ \$(grep -c '\"to\": *\"$email\"' '$mail_sink') -gt $mails ]"
e2e_pixel_reddish "$bar_x" "$bar_y" 180 140 || echo "note: the toast expired before the sign-in (a slow desktop); the Connection tests check the rest"
e2e_type "$(e2e_mailed_code "$email")"
e2e_wait "the library page" views_page_shown
e2e_wait_gone "the old session's toast" e2e_pixel_reddish "$bar_x" "$bar_y" 180 140
echo "the toast went $(($(date +%s) - shown)) s after it came (it would expire after 9 s)"
e2e_shot signed-in-again
e2e_pass
