#!/usr/bin/env bash
# Signing out from the account page asks first: Cancel changes nothing; confirming returns to
# the sign-in screen, tells the server and removes the session from the credential store.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"

requests_to() { grep -c "\"path\": *\"/api/hub/v1/$1\"" "$requests" 2>/dev/null || true; }
signouts_are() { [ "$(requests_to sign-out)" = "$1" ]; }

e2e_start_server
e2e_sign_in lena@example.com
e2e_session_stored || e2e_fail "the helper stored no session"
e2e_start_app
e2e_wait_window
views_layout
e2e_wait "the library's catalog" e2e_request_has '"path": *"/api/hub/v1/catalog"'
e2e_wait "the library page" views_page_shown

views_change views_click nav.account
e2e_shot account

views_change views_click account.signout
e2e_shot question
views_change views_click dialog.cancel
e2e_session_stored || e2e_fail "Cancel removed the session"
signouts_are 0 || e2e_fail "Cancel told the server to sign out"
views_page_shown || e2e_fail "Cancel left the account page"
e2e_shot cancelled

views_change views_click account.signout
views_click dialog.signout
e2e_wait_gone "the stored session" e2e_session_stored
e2e_wait "the server's sign-out" signouts_are 1
e2e_wait "the sign-in screen" views_lit signin.send '#f28c38'
e2e_shot signed-out

# A new start finds no session: the sign-in screen, and no catalog asked for.
e2e_click_tray_icon
e2e_tray_menu_choose 3
e2e_wait_app_exit
catalogs=$(requests_to catalog)
e2e_start_app
e2e_wait_window
e2e_wait "the sign-in screen" views_lit signin.send '#f28c38'
e2e_session_stored && e2e_fail "a session came back"
[ "$(requests_to catalog)" = "$catalogs" ] || e2e_fail "the new start asked for a catalog"
e2e_shot restarted
e2e_pass
