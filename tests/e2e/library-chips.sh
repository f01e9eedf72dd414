#!/usr/bin/env bash
# Chips and search: a search of spaces shows every product, a search narrows the grid, and
# selecting a chip scrolls the grid back to the top.
source "$(dirname "$0")/lib/e2e.sh"
# Installs and pictures take their time when every test of the suite runs at once.
E2E_TIMEOUT=900

e2e_start_server
e2e_sign_in "library-chips@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
e2e_geometry

# The grid's first row (the first two cards) as the screen shows it, and whether two such
# crops are the same picture.
grid_crop() { import -window root png:- 2>/dev/null | convert - -crop "920x420+$((X + 280))+$((Y + 170))" +repage "$1"; }
# Alike: under 1 % of the pixels differ by more than a shade (a scrolled grid differs in most).
same() { local n; n=$(compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1); [ "${n%.*}" -lt 3800 ] 2>/dev/null; }
dir=$MAC_HOST_STATE

e2e_hover 120 600 # on the sidebar, away from the cards
e2e_wait "the pictures" bash -c "[ \$(ls '$HOME/Library/Caches/Vandrell Audio/Manager/Pictures' | grep -c '\.img$') -ge 4 ]"
# Waits until two crops in a row agree, so nothing is still being drawn.
wait_until_settled() { local a="$dir/settle-a.png" b="$dir/settle-b.png"; grid_crop "$a"; for _ in $(seq 50); do grid_crop "$b"; same "$a" "$b" && return 0; cp "$b" "$a"; done; return 1; }
wait_until_settled || e2e_fail "the grid never settled"
grid_crop "$dir/all.png"
e2e_shot all

# Spaces only: the same grid.
e2e_click 1020 56
e2e_type "   "
e2e_hover 120 600
wait_until_settled
grid_crop "$dir/spaces.png"
same "$dir/all.png" "$dir/spaces.png" || e2e_fail "a search of spaces changed the grid"

# A word: only Loom is left, so the first row changes.
e2e_type "loom"
wait_until_settled
grid_crop "$dir/loom.png"
same "$dir/all.png" "$dir/loom.png" && e2e_fail "a search for loom left the grid as it was"
e2e_shot search
e2e_click 1020 56
e2e_key ctrl+a BackSpace
e2e_hover 120 600
wait_until_settled

# Scrolled down, then "Plug-ins" (the second chip, right of "All 4"): back at the top, with
# Aurora and Tidewater first as before.
e2e_hover 600 500
xdotool click --repeat 6 --delay 30 5
e2e_hover 120 600
wait_until_settled
grid_crop "$dir/scrolled.png"
same "$dir/all.png" "$dir/scrolled.png" && e2e_fail "the wheel did not scroll the grid"
e2e_click 380 140
e2e_hover 120 600
wait_until_settled
grid_crop "$dir/plugins.png"
e2e_shot plugins
same "$dir/all.png" "$dir/plugins.png" || e2e_fail "the grid is not back at the top after a chip"
e2e_pass
