#!/usr/bin/env bash
# A download folder on a small volume that is nearly full: Install is refused with the
# message that names the volume and both sizes, nothing is written, and the card offers to
# try again.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

card_x() { echo $((280 + 462 * ($1 % 2))); }
card_y() { echo $((168 + 445 * ($1 / 2))); }
primary() { e2e_click $(($(card_x "$1") + 26 + 50)) $(($(card_y "$1") + 439 - 42)); }

# The installers' folder is a volume of 4 MiB of its own inside the stand-in host.
downloads="$HOME/Library/Caches/Vandrell Audio/Manager/Downloads"
mkdir -p "$downloads"
mount -t tmpfs -o size=4m tmpfs "$downloads" || e2e_fail "no small volume for the downloads"

e2e_start_server
e2e_sign_in "disk-full@example.com"
e2e_start_app
e2e_wait_window
e2e_wait_request '"catalog'
primary 0
e2e_wait_log "There is not enough free space on Downloads:"
e2e_shot refused
[ -z "$(ls -A "$downloads")" ] || e2e_fail "something was written: $(ls -A "$downloads")"
e2e_pass
