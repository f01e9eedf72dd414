#!/usr/bin/env bash
# The manager updates itself from the settings page's version card, here in Polish: the card
# offers the new version, its button installs it, and the new version runs and reports itself
# up to date.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/self-update.sh"

e2e_settings '{"language": "pl"}'
su_start_with_update_offered
su_open_settings_end
e2e_wait "the settings page's update button" su_settings_update_button
e2e_shot card
read -r button_x button_y < <(su_settings_update_button)
su_click_until_download "$button_x" "$button_y"
su_wait_for_new_manager
e2e_wait "the new manager's catalog" su_new_manager_synced

# The new manager opens on the library page again; its settings page offers nothing.
su_open_settings_end
e2e_wait_gone "the settings page's update button in the new manager" su_settings_update_button
e2e_shot updated
e2e_pass
