#!/usr/bin/env bash
# A second start with a vandrell:// link hands it to the running manager, which comes back
# from the minimised state to the front and opens the product's drawer; no second manager
# stays running. A click beside it closes it again.
source "$(dirname "$0")/lib/e2e.sh"

e2e_start_signed_in anna@example.test
e2e_wait_log "Menu-bar icon created"
page_pixel=$(e2e_pixel 600 60)

xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
e2e_wait_window_hidden

timeout 20 "$app" "vandrell://product/tidewater" || e2e_fail "the second start did not end with 0"
e2e_wait_log "Link: vandrell://product/tidewater"
e2e_wait_window
[ "$(pgrep -c -f "^$app" || true)" = 1 ] || e2e_fail "more than one manager runs"

# The drawer dims the page beside it.
for ((i = 0; i < 50; i++)); do
    [ "$(e2e_pixel 600 60)" != "$page_pixel" ] && break
    sleep 0.1
done
[ "$(e2e_pixel 600 60)" != "$page_pixel" ] || e2e_fail "the product's drawer did not open"
# The drawer has finished sliding in when two looks agree.
e2e_wait "the drawer to settle" bash -c 'a=$(import -window root -crop 200x200+1500+600 -depth 8 txt:- | md5sum); sleep 0.2; [ "$a" = "$(import -window root -crop 200x200+1500+600 -depth 8 txt:- | md5sum)" ]'
e2e_shot

# A click beside the drawer closes it.
page_shows() { [ "$(e2e_pixel 600 60)" = "$page_pixel" ]; }
e2e_click 600 60
e2e_wait "the drawer to close" page_shows
e2e_pass
