#!/usr/bin/env bash
# Signed in, the sidebar's items show their pages: Library, Updates, Account, Settings, in
# English and in Polish; the dialog that the account page asks opens on Cancel, so Return
# does not sign the user out, and Escape closes it.
source "$(dirname "$0")/lib/e2e.sh"

# The sidebar items' centres, from the main component's layout: 44 high, 48 apart from 118.
item_y() { echo $((118 + 48 * $1 + 22)); }
item_x=124

e2e_start_server
e2e_sign_in anna@example.test
e2e_settings '{"language": "en"}'
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
e2e_wait_log "Menu-bar icon created"

pages=(library updates account settings)
visit_pages()
{
    local i suffix=$1
    for i in 0 1 2 3; do
        # The active item's copper bar at the item's left edge; a click a busy desktop lost
        # is given again.
        local attempt
        for attempt in 1 2 3; do
            e2e_click "$item_x" "$(item_y "$i")"
            e2e_within 100 e2e_pixel_reddish 17 "$(item_y "$i")" 200 160 && break
            [ "$attempt" -lt 3 ] || e2e_fail "timed out waiting for the ${pages[$i]} item to be active"
        done
        e2e_shot "${pages[$i]}$suffix"
    done
}
visit_pages ""

# The account page's sign-out asks first; Return presses the focused Cancel, Escape closes it.
e2e_click "$item_x" "$(item_y 2)"
e2e_geometry
content_width=$((WIDTH - 248))
card_width=$((content_width - 80 < 880 ? content_width - 80 : 880))
plain=$(e2e_pixel 600 60)
ask_sign_out()
{
    e2e_click $((248 + 40 + card_width - 24 - 30)) 174
    for ((i = 0; i < 50; i++)); do
        [ "$(e2e_pixel 600 60)" != "$plain" ] && break
        sleep 0.1
    done
    [ "$(e2e_pixel 600 60)" != "$plain" ] || e2e_fail "the sign-out question did not open"
}
wait_closed()
{
    for ((i = 0; i < 50; i++)); do
        [ "$(e2e_pixel 600 60)" = "$plain" ] && break
        sleep 0.1
    done
    [ "$(e2e_pixel 600 60)" = "$plain" ] || e2e_fail "$1 did not close the dialog"
}
ask_sign_out
e2e_shot dialog
e2e_key Return
wait_closed Return
e2e_log_has "Signed out" && e2e_fail "Return signed the user out"
ask_sign_out
e2e_key Escape
wait_closed Escape

# The same pages in Polish.
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit
e2e_settings '{"language": "pl"}'
e2e_start_app
e2e_wait_window
visit_pages "-pl"
e2e_pass
