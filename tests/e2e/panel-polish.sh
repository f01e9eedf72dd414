#!/usr/bin/env bash
# The product drawer in Polish: an installed app and a product that is still to come.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"

e2e_start_server
package=$(python3 -c 'import json,sys; c=json.load(open(sys.argv[1])); print(next(p for p in c["products"] if p["code"] == "loom")["releases"]["mac"][0]["file"])' \
    "$e2e_root/.cache/demo-catalog/catalog.json")
/usr/sbin/installer -pkg "$e2e_root/.cache/demo-catalog/files/$package" -target / > /dev/null ||
    e2e_fail "the package $package did not install"

e2e_sign_in anna@example.test
e2e_settings '{"language": "pl"}'
e2e_start_app
e2e_wait_window
panel_geometry
panel_wait_synced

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
