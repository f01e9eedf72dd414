#!/usr/bin/env bash
# A short tour of the whole manager, as a newcomer would take it: sign in with the mailed
# code, the library, one product installed behind one administrator prompt, the product
# drawer, the updates page, the settings page in Polish and the menu-bar icon's menu.
# Numbered screenshots (tour-01-sign-in.png, ...); scripts/run keeps them in build/run/.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"
source "$(dirname "$0")/lib/panel.sh"

email=newcomer@example.com
prompts() { wc -l < "$MAC_HOST_CONTROL/osascript-calls" 2>/dev/null || echo 0; }
catalogs() { grep -c '"catalog' "$requests" 2>/dev/null || echo 0; }
faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }
setting_is() { [ "$(e2e_setting "$1")" = "$2" ]; }
has_code() { [ -n "$(e2e_mailed_code "$email")" ]; }
# The library's first card: its picture opens the drawer, its primary button installs.
first_card_button() { e2e_click $((280 + 26 + 50)) $((168 + 439 - 42)); }

# An older Tidewater is on the computer already, so the updates page has something to offer.
e2e_start_server
/usr/sbin/installer -pkg "$e2e_root/.cache/demo-catalog/files/Tidewater 1.3.0.pkg" -target / >/dev/null ||
    e2e_fail "could not install the older Tidewater"

# 1. The first start: the sign-in screen.
e2e_start_app
e2e_wait_window
views_layout
e2e_shot 01-sign-in

# 2. The address, Return, and the code the server mailed, typed box by box.
views_click signin.email
e2e_type "$email"
e2e_key Return
e2e_wait "the mailed code" has_code
e2e_shot 02-code
e2e_type "$(e2e_mailed_code "$email")"
e2e_wait "the library's catalog" e2e_request_has '"path": *"/api/hub/v1/catalog"'
e2e_wait "the library page" views_page_shown
panel_geometry
panel_wait_synced
e2e_wait "the pictures" bash -c "ls -R '$HOME/Library/Caches/' 2>/dev/null | grep -q '\.img$'"
e2e_shot 03-library
import -window "$window" png:- 2>/dev/null | convert - -resize 50% "$shots/tour-library-small.png" ||
    e2e_fail "no small picture of the library"

# 3. Install the first product; a slow transfer shows its progress on the card.
faults '{"files": "slow:6000"}'
before=$(catalogs)
first_card_button
E2E_TIMEOUT=150 e2e_wait "the transfer to be under way" \
    bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' -size +256k | wc -l) -gt 0 ]"
e2e_shot 04-downloading
e2e_wait_log "Aurora 2.1.0 is installed."
faults '{}'
e2e_wait "the refresh after the job" bash -c "[ \$(grep -c '\"catalog' '$requests') -gt $before ]"
[ "$(prompts)" = 1 ] || e2e_fail "one install asked $(prompts) times for the administrator"
e2e_shot 05-installed

# 4. The product drawer, from the card's picture; Escape closes it.
e2e_click 400 260
panel_wait_open
e2e_shot 06-drawer
e2e_key Escape
panel_wait_closed

# 5. The updates page: the older Tidewater.
views_change views_click nav.updates
# The sidebar's hover changes the window before the page does: wait for the Updates item's
# copper bar, so the shot shows the page.
e2e_within 100 e2e_pixel_reddish 17 $((118 + 48 + 22)) 200 160 || e2e_fail "the updates page did not show"
sleep 0.3
e2e_shot 07-updates

# 6. The settings page, in Polish.
views_change views_click nav.settings
views_change views_click settings.polski
e2e_wait "the language to be stored" setting_is language '"pl"'
e2e_shot 08-settings-polish

# 7. The menu-bar icon's menu, then Quit from it.
e2e_click_tray_icon
e2e_wait "the icon's menu" e2e_menu_open
e2e_shot 09-menu
e2e_tray_menu_choose 3
e2e_wait_app_exit
e2e_pass
