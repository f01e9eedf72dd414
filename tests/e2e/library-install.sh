#!/usr/bin/env bash
# Installing from a product card: the button shows the download's progress (a slow transfer
# for the screenshot), then one administrator prompt, then "Installed" with its status line;
# Cancel during a download removes the partial file; an installed app opens from its card.
source "$(dirname "$0")/lib/e2e.sh"
# Installs and pictures take their time when every test of the suite runs at once.
E2E_TIMEOUT=900

# The window's content is 1240 x 820: the library page starts right of the 248-pixel sidebar,
# so its viewport is 992 wide: two columns of 456 x 439 cards, the first at (280, 168). A
# card's primary button is 26 pixels in and 24 + 36 up from its bottom, at least 110 wide.
card_x() { echo $((280 + 462 * ($1 % 2))); }
card_y() { echo $((168 + 445 * ($1 / 2))); }
primary() { e2e_click $(($(card_x "$1") + 26 + 50)) $(($(card_y "$1") + 439 - 42)); }
secondary() { e2e_click $(($(card_x "$1") + 26 + 110 + 8 + 24)) $(($(card_y "$1") + 439 - 42)); }
faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }
prompts() { wc -l < "$MAC_HOST_CONTROL/osascript-calls" 2>/dev/null || echo 0; }
catalogs() { grep -c '"catalog' "$requests" 2>/dev/null || echo 0; }
# A finished job rescans the receipts and then asks for the catalog again: after that answer
# the card shows what is installed.
wait_for_refresh() { local before=$1; e2e_wait "the refresh after the job" bash -c "[ \$(grep -c '\"catalog' '$requests') -gt $before ]"; }

e2e_start_server
e2e_sign_in "library-install@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
e2e_wait "the pictures" bash -c "ls '$HOME/Library/Caches/' -R 2>/dev/null | grep -q '\.img$'"
e2e_shot library

# Aurora, the first card: Install, and a transfer spread over 12 seconds.
faults '{"files": "slow:12000"}'
before=$(catalogs)
primary 0
e2e_wait "the partial file" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' | wc -l) -gt 0 ]"
E2E_TIMEOUT=300 e2e_wait "the transfer to be under way" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' -size +512k | wc -l) -gt 0 ]"
e2e_shot downloading
e2e_wait_log "Aurora 2.1.0 is installed."
wait_for_refresh "$before"
[ "$(prompts)" = 1 ] || e2e_fail "one install asked $(prompts) times for the administrator"
e2e_shot installed

# Tidewater, the second card: Cancel while it downloads removes the partial file.
faults '{"files": "slow:30000"}'
primary 1
e2e_wait "the partial file" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' | wc -l) -gt 0 ]"
e2e_shot cancel-before
secondary 1
e2e_wait_gone "the partial file" bash -c "[ \$(find '$HOME/Library/Caches' -name '*.part' | wc -l) -gt 0 ]"
[ "$(prompts)" = 1 ] || e2e_fail "a cancelled download asked for the administrator"

# Loom, the app: found with the search, installed, then opened from its card.
faults '{}'
e2e_click 1020 56
e2e_type "loom"
before=$(catalogs)
primary 0
e2e_wait_log "Loom 3.0.1 is installed."
wait_for_refresh "$before"
e2e_shot app-installed
primary 0
e2e_wait "the app to be opened" grep -q '\.app' "$MAC_HOST_CONTROL/opened"
e2e_pass
