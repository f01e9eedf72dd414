#!/usr/bin/env bash
# Three installs asked together, each of which would fit the applications' volume alone but
# not all of them: before the administrator is asked, the one that does not fit beside the
# others is refused with a message that names the volume and both sizes; the others install
# behind one prompt. In English and then in Polish.
source "$(dirname "$0")/lib/e2e.sh"
E2E_TIMEOUT=900

prompts() { { wc -l < "$MAC_HOST_CONTROL/osascript-calls"; } 2>/dev/null || echo 0; }
installed() { grep -c -e 'is installed.' -e '^Zainstalowano' "$log" 2>/dev/null || echo 0; }
receipts="/Library/Application Support/Vandrell Audio/Installed"
hub_installs="$HOME/Library/Application Support/Vandrell Audio/Manager/installed-by-hub.json"

e2e_start_server
e2e_sign_in "disk-full-batch@example.com"

for language in en pl; do
    # The applications' folder is a volume of 3 MiB of its own: room for Aurora (1.6 MB) and
    # Tidewater (1.1 MB) together, not for Loom (1.6 MB) as well.
    mkdir -p /Applications
    mount -t tmpfs -o size=3m,mode=755 tmpfs /Applications || e2e_fail "no small volume for the applications"
    e2e_settings "{\"language\": \"$language\"}"
    before_prompts=$(prompts)
    before_installed=$(installed)

    e2e_start_app
    e2e_wait_window
    e2e_wait_request '"catalog'
    e2e_library_wide
    for card in 0 1 2; do
        e2e_card_primary "$card"
        sleep 0.5
    done

    if [ "$language" = en ]; then
        e2e_wait_log "There is not enough free space on Applications to install Loom along with the rest:"
    else
        e2e_wait_log "Za mało wolnego miejsca na Applications, by zainstalować produkt Loom razem z pozostałymi:"
    fi
    e2e_wait "the two that fit" bash -c "[ \$(grep -c -e 'is installed.' -e '^Zainstalowano' '$log') -ge $((before_installed + 2)) ]"
    e2e_shot "$language"
    [ "$(prompts)" = $((before_prompts + 1)) ] || e2e_fail "the batch asked $(($(prompts) - before_prompts)) times for the administrator"
    for code in aurora tidewater; do
        [ -f "$receipts/$code.json" ] || e2e_fail "$code fitted but was not installed"
    done
    [ ! -e "$receipts/loom.json" ] || e2e_fail "the product that did not fit was installed"

    # The next language starts on a clean computer.
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null
    app_pid=
    umount /Applications
    rm -rf "$receipts" /Library/Audio/Plug-Ins "$hub_installs"
done
e2e_pass
