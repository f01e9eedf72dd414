#!/usr/bin/env bash
# An installed product is uninstalled from its drawer: the uninstall button asks first, the
# answer leads to one administrator prompt, and the drawer then offers to install it again.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/panel.sh"

control=${MAC_HOST_CONTROL:-$MAC_HOST_STATE/control}
calls="$control/osascript-calls"
prompts() { [ -f "$calls" ] && wc -l < "$calls" || echo 0; }

e2e_start_server
# Installed before the manager starts, as its own installer would leave it.
panel_preinstall aurora
[ -e "/Library/Audio/Plug-Ins/VST3/Aurora.vst3" ] || e2e_fail "the package left no plug-in"

up_to_date() { [ "$(panel_primary_copper)" -lt 20 ]; }
install_offered() { [ "$(panel_primary_copper)" -gt 300 ]; }
# Sets OPTION to the centre of the dialog's red Uninstall option, when it shows.
find_option()
{
    OPTION=$(panel_centre_of $((WIDTH / 2 - 260)) $((HEIGHT / 2 - 160)) 520 320 e8605a 30)
    [ -n "$OPTION" ]
}

panel_start anna@example.test en
panel_open_link "vandrell://open/aurora"
panel_wait_open

# Installed and up to date: no action button, so the Installation card starts at 492.
e2e_wait "the drawer to show the product installed" up_to_date
e2e_shot installed

# The card's lower border, then its Uninstall button 50 pixels above it.
bottom=$(panel_matching $((DRAWER_X + 430)) 540 1 $((HEIGHT - 540)) 1d2229 5 | awk 'NR == 1 { print $2 }')
[ -n "$bottom" ] || e2e_fail "no Installation card found in the drawer"
before=$(prompts)
e2e_click $((DRAWER_X + 80)) $((bottom - 33))

# The question, with its red Uninstall option.
e2e_wait "the confirmation with its Uninstall option" find_option
e2e_shot question
[ "$(prompts)" = "$before" ] || e2e_fail "the administrator was asked before the answer"
# shellcheck disable=SC2086
e2e_click $OPTION

e2e_wait "the drawer to offer the install again" install_offered
[ "$(prompts)" = $((before + 1)) ] || e2e_fail "the uninstall asked the administrator $(( $(prompts) - before )) times"
[ ! -e "/Library/Audio/Plug-Ins/VST3/Aurora.vst3" ] || e2e_fail "the plug-in is still there"
e2e_shot uninstalled
e2e_pass
