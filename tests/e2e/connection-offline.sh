#!/usr/bin/env bash
# Offline from the start: no card offers Install as its primary action (English, then
# Polish); the server comes back and the manager is online within seconds without a click,
# its cards offering Install again; a download that breaks off says it will try again.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"
E2E_TIMEOUT=900

# The library's two columns of 456 x 439 cards start at (280, 168); a card's primary button is
# 26 pixels in and 42 up from its bottom. The primary style is filled copper: red well above blue.
card_x() { echo $((280 + 462 * ($1 % 2))); }
card_y() { echo $((168 + ${banner:-0} + 445 * ($1 / 2))); }
primary_xy() { echo "$(($(card_x "$1") + 26 + 50)) $(($(card_y "$1") + 439 - 42))"; }
copper()
{
    local pixel
    pixel=$(import -window root png:- 2>/dev/null | convert - -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [ -n "$pixel" ] && [ $((16#${pixel:1:2} - 16#${pixel:5:2})) -gt 60 ]
}
no_copper_primary() { ! copper $(primary_xy 0) && ! copper $(primary_xy 1); }
export -f copper
faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }

e2e_start_server
e2e_sign_in "connection-offline@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
e2e_geometry
e2e_wait "Install on the first card" copper $(primary_xy 0)
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit

# Offline from the start, in English, then in Polish from the settings page.
"$e2e_root/scripts/server" stop --state "$server_state" > /dev/null
e2e_settings '{"language": "en"}'
e2e_start_app
views_layout
e2e_geometry
e2e_wait_log "Connection: offline"
# The offline banner moves the page 38 pixels down.
banner=38 e2e_wait "the cards without Install" no_copper_primary
e2e_shot offline-en
views_change views_click nav.settings
views_change views_click settings.polski
views_layout pl
views_change views_click nav.library
banner=38 e2e_wait "the cards without Install" no_copper_primary
e2e_shot offline-pl

# The server returns: online again within seconds, nobody pressing anything.
e2e_server_back
e2e_wait "Install on the first card again" copper $(primary_xy 0)
e2e_shot online-pl

# A download that keeps breaking off says it will try again by itself.
faults '{"files": "cut-off"}'
e2e_click $(primary_xy 0)
e2e_wait_log "Pobieranie zostało przerwane."
e2e_wait "the retry state" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part.json' | wc -l) -gt 0 ]"
e2e_shot retrying-pl
faults '{}'
e2e_wait_log "Zainstalowano Aurora"
e2e_pass
