#!/usr/bin/env bash
# Declining the administrator prompt fails the update with its message and keeps the manager
# running; the installer stays in the Updates folder, so trying again downloads nothing and
# ends with the new version running.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/self-update.sh"

su_start_with_update_offered
echo cancel > "$MAC_HOST_CONTROL/osascript-mode"
su_click_update
e2e_wait_log "! Installation needs the administrator's permission. Try again and confirm it."
e2e_shot declined
e2e_app_running || e2e_fail "the manager quit after a declined prompt"
[ -f "$next_installer" ] || e2e_fail "the declined update deleted its installer"
[ "$(su_installer_served)" = 1 ] || e2e_fail "the installer was served $(su_installer_served) times"
[ ! -e "$new_app" ] || e2e_fail "a declined update installed the manager"

rm -f "$MAC_HOST_CONTROL/osascript-mode"
e2e_wait "the update button again" su_button_shown
su_click_update
su_wait_for_new_manager
[ "$(su_installer_served)" = 1 ] || e2e_fail "trying again downloaded the installer again"
e2e_shot updated
e2e_pass
