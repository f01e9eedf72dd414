#!/usr/bin/env bash
# What the user asks for together is one batch: three Install clicks half a second apart,
# each small download done before the next click, still ask once for the administrator.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

prompts() { wc -l < "$MAC_HOST_CONTROL/osascript-calls" 2>/dev/null || echo 0; }

e2e_start_server
e2e_sign_in "library-batch@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'

# Wide enough for three columns: the library's viewport is the content width less the
# 248-pixel sidebar, and its grid is 10 narrower; cards start 32 in, 6 apart, 168 down.
e2e_resize 1600 820
e2e_wait "the new size" bash -c "xwininfo -id $window | grep -q 'Width: 1600'"
grid=$((1600 - 248 - 10))
columns=$(((grid - 58) / 322))
[ "$columns" -ge 3 ] || e2e_fail "only $columns columns"
card_w=$(((grid - 6 * columns - 58) / columns))
card_h=$(((card_w - 16) * 54 / 100 + 202))
primary() { e2e_click $((248 + 32 + (card_w + 6) * $1 + 26 + 50)) $((168 + card_h - 42)); }

for card in 0 1 2; do
    primary "$card"
    sleep 0.5
done

e2e_shot waiting
e2e_wait_log "is installed."
e2e_wait "every install" bash -c "[ \$(grep -c 'is installed.' '$log') -ge 3 ]"
[ "$(prompts)" = 1 ] || e2e_fail "three installs asked $(prompts) times for the administrator"
e2e_pass
