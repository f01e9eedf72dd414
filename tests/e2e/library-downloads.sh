#!/usr/bin/env bash
# Three slow downloads at once, in English and in Polish: each card's status line gains the
# speed and the time left once they have settled, the sidebar shows all of them at a glance,
# and the menu-bar icon's menu has a line with their count and share.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }
partials() { find "$HOME/Library/Caches" -name '*.part' 2>/dev/null | wc -l; }

e2e_start_server
e2e_sign_in "library-downloads@example.com"

for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    faults '{"files": "slow:60000"}'
    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'

    # Aurora, Tidewater and Loom side by side.
    e2e_library_wide
    for card in 0 1 2; do
        e2e_card_primary "$card"
    done
    e2e_wait "three transfers" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' | wc -l) = 3 ]"

    # The speed is shown once it has been measured for three seconds.
    settled=$(($(date +%s) + 8))
    e2e_wait "the speed to settle" bash -c "[ \$(date +%s) -ge $settled ]"
    [ "$(partials)" = 3 ] || e2e_fail "a transfer ended before the screenshot"
    e2e_shot "three-$language"

    e2e_click_tray_icon
    e2e_shot "menu-$language"
    xdotool key Escape
    e2e_within 30 e2e_menu_closed || e2e_fail "the menu stays open"

    e2e_stop_app_and_downloads
done
e2e_pass
