#!/usr/bin/env bash
# The manager's own update broken off by the connection is tried again by itself, as a
# product's download is: the sidebar's card says so (in English, then in Polish), one notice
# is shown, and once the file server is whole again the update finishes without a click.
source "$(dirname "$0")/lib/e2e.sh"
source "$(dirname "$0")/lib/self-update.sh"

faults() { printf '{"faults": %s, "clock_offset": 0}\n' "$1" > "$server_state/control.json"; }
# True while the card under the title shows a note in the status lines' lighter grey, as it
# does only while the update waits to be tried again ("Install it now or later." is darker).
note_shown()
{
    e2e_geometry
    local light
    light=$(import -window root -crop "180x26+$((X + 34))+$((Y + HEIGHT - 180))" -depth 8 txt:- 2>/dev/null |
        python3 -c 'import re, sys; print(sum(all(int(c, 16) > 176 for c in (m[0:2], m[2:4], m[4:6])) for m in re.findall(r"#([0-9A-Fa-f]{6})", sys.stdin.read())))')
    [ "$light" -ge 10 ]
}

broken_off() { local n; n=$(grep -c "^! The download was interrupted\|^! Pobieranie zostało przerwane" "$log" 2>/dev/null); echo "${n:-0}"; }

e2e_start_server
e2e_sign_in "$staff"

for language in en pl; do
    e2e_settings "{\"language\": \"$language\"}"
    faults '{"files": "cut-off"}'
    before=$(su_downloads_asked)
    notices=$(broken_off)
    e2e_start_app
    e2e_wait_window
    e2e_wait "the sidebar's update button" su_button_shown
    su_click_update

    # The first attempt breaks off; the next ones are made by the manager itself.
    e2e_wait "the first break" bash -c "[ \$(grep -c '^! ' '$log') -gt $notices ]"
    e2e_wait "a retry by itself" bash -c "[ \$(grep -c '\"resource\": *\"download\"' '$requests') -ge $((before + 2)) ]"
    e2e_wait "the card to say it tries again" note_shown
    e2e_shot "$language"
    [ "$(broken_off)" = $((notices + 1)) ] || e2e_fail "the retries showed $(($(broken_off) - notices)) notices"
    [ ! -e "$new_app" ] || e2e_fail "a broken download was installed"

    [ "$language" = pl ] && break
    kill "$app_pid"
    e2e_wait_gone "the manager to end" e2e_app_running
    app_pid=
    rm -rf "$updates"
done

# The file server is whole again: the next retry finishes the update by itself.
faults '{}'
su_wait_for_new_manager
e2e_pass
