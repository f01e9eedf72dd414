#!/usr/bin/env bash
# The updates page: three installed products with newer releases, "Update all", and one
# administrator prompt for all three.
source "$(dirname "$0")/lib/e2e.sh"
# Installs and pictures take their time when every test of the suite runs at once.
E2E_TIMEOUT=900

prompts() { wc -l < "$MAC_HOST_CONTROL/osascript-calls" 2>/dev/null || echo 0; }

# The older releases, installed before the manager starts (as root, like their installers).
e2e_start_server
for package in "Aurora 2.0.3.pkg" "Tidewater 1.3.0.pkg" "Vandrell Loom 2.9.5.pkg"; do
    /usr/sbin/installer -pkg "$e2e_root/.cache/demo-catalog/files/$package" -target / >/dev/null ||
        e2e_fail "could not install $package"
done
e2e_sign_in "library-updates@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'

# The sidebar's second item, then the page's "Update all" at the right of its control row.
e2e_click 100 188
e2e_shot before
e2e_click 1150 56
e2e_wait_log "Loom 3.0.1 is installed."
e2e_wait_log "Aurora 2.1.0 is installed."
e2e_wait_log "Tidewater 1.4.2 is installed."
[ "$(prompts)" = 1 ] || e2e_fail "three updates asked $(prompts) times for the administrator"
e2e_shot after
e2e_pass
