#!/usr/bin/env bash
# The product drawer in Polish: an installed app and a product that is still to come.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"

e2e_start_server
panel_preinstall loom
panel_start anna@example.test pl

panel_open_link "vandrell://open/loom"
panel_wait_open
e2e_shot app

# Another link swaps the product: the banner shows the other picture.
banner() { panel_pixels $((DRAWER_X + 270)) 150 1 1 | awk '{ print $3, $4, $5 }'; }
loom_banner=$(banner)
other_banner() { panel_open && [ "$(banner)" != "$loom_banner" ]; }
panel_open_link "vandrell://open/ember"
e2e_wait "the drawer to show the coming product" other_banner
e2e_shot coming-soon
e2e_pass
