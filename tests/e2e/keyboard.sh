#!/usr/bin/env bash
# The whole way through by keyboard alone, as with full keyboard access: sign in, install a
# product, open its drawer, uninstall it through the question, switch to Polish and back,
# sign out. Not one mouse event; a screenshot of the focus at each step.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"

control=${MAC_HOST_CONTROL:-$MAC_HOST_STATE/control}
calls="$control/osascript-calls"
prompts() { [ -f "$calls" ] && wc -l < "$calls" || echo 0; }

# The dialog dims the whole window: a pixel of the sidebar, below its items, changes while
# it is open (the drawer dims only the page).
dim_probe() { e2e_pixel 124 520; }
dimmed() { [ "$(dim_probe)" != "$plain" ]; }
# Tab N times (Shift+Tab for a negative N).
tabs()
{
    local n=$1 key=Tab
    [ "$n" -lt 0 ] && { key=shift+Tab; n=$((-n)); }
    for ((i = 0; i < n; i++)); do e2e_key "$key"; done
}
shot() { sleep 0.4; e2e_shot "$1"; }
# The drawer takes the focus onto its Close button once it has slid in: the button's ring
# (the button sits 56 in from the window's right edge, 16 down, 40 square).
drawer_in() { views_has_colour $((WIDTH - 60)) 12 48 48 '#f28c38'; }
language_is() { [ "$(e2e_setting language)" = "\"$1\"" ]; }

e2e_start_server
e2e_settings '{"language": "en"}'
e2e_start_app
e2e_wait_window
views_layout

# A first start: the e-mail field has the focus at once.
sleep 0.5
shot 01-email-focused
e2e_type "kasia@example.com"
e2e_key Return
e2e_wait "the code's mail" test -s "$mail_sink"
code=$(e2e_mailed_code kasia@example.com)
[ ${#code} = 6 ] || e2e_fail "no code mailed"
# The mail goes before the answer: the code step is there once the send button has gone.
e2e_wait_gone "the code step (the send button gone)" views_lit signin.send '#f28c38'
shot 02-code-step
# The code boxes have the focus: the sixth digit signs in.
e2e_type "$code"
e2e_wait "the library's catalog" e2e_request_has '"path": *"/api/hub/v1/catalog"'
# The sidebar's colour undimmed, read once the library has replaced the sign-in screen.
e2e_wait "the library page" views_page_shown
plain=$(dim_probe)
# Signed in, the focus is on the sidebar; then the search, Refresh and the chips, and the
# first card's Install.
shot 03-signed-in-sidebar
e2e_key Tab
shot 04-search
tabs 2
shot 05-chips
e2e_key Right
shot 06-next-chip
e2e_key Left
e2e_key Tab
shot 07-install
before=$(prompts)
e2e_key space
e2e_wait_log " is installed."
[ "$(prompts)" = $((before + 1)) ] || e2e_fail "the install asked the administrator $(( $(prompts) - before )) times"
# While it installed, its buttons were busy and the focus went on to the next card's Install:
# back to this card's Details, and its drawer, whose Close takes the focus.
shot 08-installed
e2e_key shift+Tab
shot 08-details
e2e_key space
# Keys before the drawer is in would still go to the card.
e2e_wait "the drawer with the focus" drawer_in
shot 09-drawer
# Along the drawer to Uninstall; the question opens on Cancel.
for ((n = 1; n <= 6; n++)); do
    e2e_key Tab
    e2e_key space
    e2e_within 50 dimmed && break
done
dimmed || e2e_fail "no Uninstall button reached by Tab in the drawer"
shot 10-question-on-cancel
e2e_key Right
shot 11-question-on-uninstall
before=$(prompts)
e2e_key space
e2e_wait_log " was uninstalled."
[ "$(prompts)" = $((before + 1)) ] || e2e_fail "the uninstall asked the administrator $(( $(prompts) - before )) times"
dimmed && e2e_fail "the question stayed open"
shot 12-uninstalled
# Escape closes the drawer and the focus goes back to the card's Details.
e2e_key Escape
sleep 0.8
shot 13-back-on-the-card

# To the sidebar, then Settings, and the language to Polish.
tabs -5
e2e_key Down Down Down space
sleep 0.5
e2e_key Tab
shot 14-language
e2e_key Right space
e2e_wait "the Polish setting" language_is pl
shot 15-polish
# The library in Polish: the toast of the uninstall and the card buttons follow.
tabs -1
e2e_key Up Up Up space
sleep 0.5
shot 16-library-pl
e2e_key Down Down Down space
sleep 0.3
e2e_key Tab Left space
e2e_wait "the English setting" language_is en
shot 17-english-again

# The account page: "Account page", then "Sign out", whose question opens on Cancel.
tabs -1
e2e_key Up space
sleep 0.5
e2e_key Tab
shot 18-account-page
e2e_key Tab
shot 19-sign-out
e2e_key space
e2e_wait "the sign-out question" dimmed
shot 20-sign-out-question
e2e_key Right space
e2e_wait "the sign-out request" e2e_request_has '"path": *"/api/hub/v1/sign-out"'
sleep 0.8
shot 21-signed-out
e2e_pass
