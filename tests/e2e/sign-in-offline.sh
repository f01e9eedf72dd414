#!/usr/bin/env bash
# The sign-in screen without the server, in English and in Polish: asking for a code says the
# server cannot be reached; once it is back, the screen knows within seconds without a click
# (the message goes) and the same button mails the code.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/views.sh"
E2E_TIMEOUT=600

# The form's message box sits under its button; red there is an error.
has_error() { local x y; read -r x y <<<"$(views_at signin.send)"; views_has_colour $((x - 250)) $((y + 24)) 500 260 '#e8605a'; }

e2e_start_server
"$e2e_root/scripts/server" stop --state "$server_state" > /dev/null

for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    e2e_start_app
    e2e_wait_window
    views_layout "$language"

    views_click signin.email
    e2e_type "offline-$language@example.com"
    e2e_key Return
    e2e_wait_log "Connection: offline"
    e2e_wait "the offline message" has_error
    e2e_shot "offline-$language"

    e2e_server_back
    e2e_wait_gone "the offline message to go" has_error
    e2e_shot "back-$language"

    views_click signin.send
    e2e_wait "the code's mail" bash -c "grep -q 'offline-$language@example.com' '$mail_sink'"
    e2e_wait_gone "the code step (the send button gone)" views_lit signin.send '#f28c38'
    e2e_shot "code-step-$language"

    kill "$app_pid"
    e2e_wait_gone "the manager to end" e2e_app_running
    app_pid=
    "$e2e_root/scripts/server" stop --state "$server_state" > /dev/null
done
e2e_pass
