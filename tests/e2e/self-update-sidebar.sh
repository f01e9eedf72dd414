#!/usr/bin/env bash
# The manager updates itself from the sidebar's card: one administrator prompt, the new
# version installed as /Applications/Vandrell Audio Manager.app, the old manager quits and the
# new one is the one that runs, signed in, with no update left to offer.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/self-update.sh"

su_start_with_update_offered
e2e_shot card
su_click_update
su_wait_for_new_manager

[ "$(wc -l < "$MAC_HOST_CONTROL/osascript-calls")" = 1 ] || e2e_fail "the update asked for the administrator more than once"
grep -qx "installed Vandrell Audio Manager" "$MAC_HOST_CONTROL/installer-calls" || e2e_fail "the installer did not install the manager"
[ -f "$next_installer" ] || e2e_fail "the installer is gone from the Updates folder"
e2e_wait "the new manager's catalog" su_new_manager_synced
e2e_wait_gone "the update button in the new manager" su_button_shown
e2e_shot updated
e2e_pass
