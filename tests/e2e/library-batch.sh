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

e2e_library_wide
for card in 0 1 2; do
    e2e_card_primary "$card"
    sleep 0.5
done

e2e_shot waiting
e2e_wait_log "is installed."
e2e_wait "every install" bash -c "[ \$(grep -c 'is installed.' '$log') -ge 3 ]"
[ "$(prompts)" = 1 ] || e2e_fail "three installs asked $(prompts) times for the administrator"
e2e_pass
