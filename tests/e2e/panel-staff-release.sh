#!/usr/bin/env bash
# A staff account sees a release that is not published yet, marked in amber in the drawer.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"

e2e_start_server
panel_start staff@vandrell-audio.test en
panel_open_link "vandrell://open/prism"
panel_wait_open
amber=$(panel_count "$DRAWER_X" 492 540 300 e6b54a 24)
[ "$amber" -gt 40 ] || e2e_fail "no amber release line in the drawer ($amber amber pixels)"
e2e_shot
e2e_pass
