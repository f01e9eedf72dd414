#!/usr/bin/env bash
# A package that root's own check refuses (here it changes while the prompt is up, after the
# manager's checks) is not installed: "The update could not start." and the manager keeps
# running.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/self-update.sh"

# The stand-in host's /usr is this scenario's own copy.
mv /usr/bin/osascript /usr/bin/osascript.stand-in
cat > /usr/bin/osascript <<SH
#!/bin/sh
for f in "$updates"/*.pkg; do printf swapped >> "\$f"; done
exec /usr/bin/osascript.stand-in "\$@"
SH
chmod 755 /usr/bin/osascript

su_start_with_update_offered
su_click_update
e2e_wait_log "! The update could not start."
e2e_shot refused
e2e_app_running || e2e_fail "the manager quit after a refused package"
[ ! -e "$new_app" ] || e2e_fail "a refused package was installed"
[ ! -s "$MAC_HOST_CONTROL/installer-calls" ] || e2e_fail "the installer ran on a refused package"
e2e_pass
