#!/usr/bin/env bash
# An offline start from the cached library: the amber banner, the grid from the cache and the
# pictures from the disk cache, with the server gone; in Polish.
source "$(dirname "$0")/lib/e2e.sh"
# Installs and pictures take their time when every test of the suite runs at once.
E2E_TIMEOUT=900

pictures="$HOME/Library/Caches/Vandrell Audio/Manager/Pictures"

e2e_start_server
e2e_sign_in "library-offline@example.com"
e2e_settings '{"language": "pl"}'
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
e2e_wait "the pictures on disk" bash -c "[ \$(ls '$pictures' | grep -c '\.img$') -ge 4 ]"
e2e_shot online
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit

"$e2e_root/scripts/server" stop --state "$server_state" >/dev/null
e2e_start_app
e2e_wait_window
e2e_geometry

# The banner's bottom line is amber, 37 pixels below the page's top, right of the sidebar.
amber_banner()
{
    local pixel
    pixel=$(import -window root png:- 2>/dev/null | convert - -crop "1x1+$(($1 + 600))+$(($2 + 37))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [ -n "$pixel" ] && [ $((16#${pixel:1:2} - 16#${pixel:5:2})) -gt 30 ]
}
export -f amber_banner
e2e_wait "the offline banner" bash -c "amber_banner $X $Y"
e2e_shot offline
e2e_pass
