#!/usr/bin/env bash
# The settings page: Polski re-renders every visible text at once (the sidebar, the page, the
# menu-bar icon's menu and, after signing out, the sign-in screen), "Start with the system"
# writes and deletes the login agent, and "Keep downloaded installers" is stored.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"

agent="$HOME/Library/LaunchAgents/audio.vandrell.manager.plist"
setting_is() { [ "$(e2e_setting "$1")" = "$2" ]; }

e2e_start_server
e2e_sign_in lena@example.com
e2e_start_app
e2e_wait_window
views_layout
e2e_wait "the library's catalog" e2e_request_has '"path": *"/api/hub/v1/catalog"'
e2e_wait "the library page" views_page_shown

views_change views_click nav.settings
e2e_shot settings-en

views_change views_click settings.polski
e2e_wait "the language to be stored" setting_is language '"pl"'
e2e_shot settings-pl
views_layout pl

# The menu-bar icon's menu is built at each click, so it speaks Polish at once.
e2e_check_tray_icon
e2e_click_tray_icon
e2e_shot menu-pl
e2e_shot_tray tray-menu-pl
e2e_check_menu_items "Otwórz Vandrell Audio Manager" "Sprawdź aktualizacje" "Zamknij Vandrell Audio Manager"
e2e_key Escape
e2e_wait "the menu to close" e2e_menu_closed

# Starting with the system is on by default, so the agent is there from the start.
e2e_wait_file "$agent"
views_click settings.launch
e2e_wait "the setting to go off" setting_is launch_at_login false
e2e_wait_gone "the login agent" test -e "$agent"
views_click settings.launch
e2e_wait "the setting to come on" setting_is launch_at_login true
e2e_wait_file "$agent"
grep -q '<string>audio.vandrell.manager</string>' "$agent" || e2e_fail "the login agent names another label"

setting_is keep_installers false || e2e_fail "installers are kept before the switch"
views_click settings.keep
e2e_wait "installers to be kept" setting_is keep_installers true
e2e_shot settings-pl-switched

# Signed out, the sign-in screen speaks Polish too; its send button is lit for the last address.
views_change views_click nav.account
views_change views_click account.signout
views_click dialog.signout
e2e_wait_gone "the stored session" e2e_session_stored
e2e_wait "the sign-in screen" views_lit signin.send '#f28c38'
e2e_shot sign-in-pl
e2e_pass
