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

# The message, whole on the card, in both languages.
for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    [ -f "$log" ] && : >"$log"
    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'
    primary 0
    if [ "$language" = en ]; then
        e2e_wait_log "There is not enough free space on Downloads:"
        e2e_shot refused
    else
        e2e_wait_log "Za mało wolnego miejsca na Downloads:"
        e2e_shot "refused-$language"
    fi
    [ -z "$(ls -A "$downloads")" ] || e2e_fail "something was written: $(ls -A "$downloads")"

    kill "$app_pid"
    e2e_wait_gone "the manager to end" e2e_app_running
    app_pid=
done
e2e_pass
